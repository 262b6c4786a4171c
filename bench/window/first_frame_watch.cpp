// One watcher for every program whose start to the first frame, or whose
// answer to a key, is timed, so that the figures compare: it starts the
// program (its arguments after the watcher's), and prints the milliseconds
// from just before the start to the program's first top-level window being
// mapped and to the first drawing the X server reports inside that window
// (the Damage extension on the root window, set up before the start, so that
// no drawing is missed however soon it comes). Then it ends the program
// (SIGTERM, SIGKILL after 2 s). The program's own output goes to the
// watcher's standard error.
//
//   first_frame_watch PROGRAM [ARGUMENTS...]   prints "MAPPED_MS DRAWN_MS"
//
// With --answers STEPS, after the first frame it plays the steps (a file, one
// a line) through XTest and times the program's answers:
//
//   key KEYS             press and release (KEYS: X key names joined by "+",
//                        e.g. alt+w, Next), then wait until the window is quiet
//   time NAME KEYS       the same, timed: from just before the press to the
//                        window's first change and to its last one
//   click NAME X Y       a left click at the window's pixel (X, Y), timed
//   move X Y             the pointer to the window's pixel (X, Y), or off the
//                        window when X is negative; then wait until quiet
//   wait MS              let MS milliseconds pass
//
// and prints a line "answer NAME FIRST_MS LAST_MS" for each timed step.
// Quiet: no change for --quiet MS (300) after the last; a change that lies
// wholly inside an --ignore X,Y,W,H area of the window (a clock) is no change.
//
// Exit code 1 when nothing was drawn within 10 s or the program ended first.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool Overlaps(const XRectangle& area, int x, int y, int width, int height) {
  return area.x < x + width && x < area.x + area.width && area.y < y + height && y < area.y + area.height;
}

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

bool Inside(const XRectangle& area, const Area& in) {
  return area.x >= in.x && area.y >= in.y && area.x + area.width <= in.x + in.width &&
         area.y + area.height <= in.y + in.height;
}

// The watched window and what counts as its change.
struct Watched {
  Display* display = nullptr;
  int damageEvent = 0;
  Window window = 0;
  Area place;                 // on the root window
  std::vector<Area> ignored;  // on the root window
};

// Reads events until the window has had no change for quietMs (or limitMs
// has passed); the times of its first and last change, -1 when none came.
void WaitUntilQuiet(Watched& watched, double quietMs, double limitMs, double& first, double& last) {
  first = -1;
  last = -1;
  const double start = NowMs();
  pollfd connection{ConnectionNumber(watched.display), POLLIN, 0};
  for (;;) {
    const double now = NowMs();
    const double since = last < 0 ? now - start : now - last;
    if (since >= quietMs || now - start >= limitMs) return;
    if (XPending(watched.display) == 0) {
      poll(&connection, 1, 1);
      continue;
    }
    XEvent event;
    XNextEvent(watched.display, &event);
    if (event.type != watched.damageEvent + XDamageNotify) continue;
    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
    const Area& p = watched.place;
    if (!Overlaps(damage.area, p.x, p.y, p.width, p.height)) continue;
    bool ignore = false;
    for (const Area& area : watched.ignored) ignore = ignore || Inside(damage.area, area);
    if (ignore) continue;
    const double at = NowMs();
    if (first < 0) first = at;
    last = at;
  }
}

KeyCode CodeOf(Display* display, const std::string& name) {
  std::string key = name;
  if (key == "alt") key = "Alt_L";
  if (key == "ctrl") key = "Control_L";
  if (key == "shift") key = "Shift_L";
  const KeySym sym = XStringToKeysym(key.c_str());
  return sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
}

// Presses the keys in order and lets them go in the reverse order.
bool PressKeys(Display* display, const std::string& keys) {
  std::vector<KeyCode> codes;
  std::stringstream parts(keys);
  std::string part;
  while (std::getline(parts, part, '+')) {
    const KeyCode code = CodeOf(display, part);
    if (code == 0) {
      std::fprintf(stderr, "first_frame_watch: no key %s\n", part.c_str());
      return false;
    }
    codes.push_back(code);
  }
  for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display, *code, False, CurrentTime);
  XFlush(display);
  return true;
}

void MovePointer(Watched& watched, int x, int y) {
  const int screen = DefaultScreen(watched.display);
  if (x < 0) {
    // Off the window, at the screen's far corner.
    XTestFakeMotionEvent(watched.display, screen, DisplayWidth(watched.display, screen) - 1,
                         DisplayHeight(watched.display, screen) - 1, CurrentTime);
  } else {
    XTestFakeMotionEvent(watched.display, screen, watched.place.x + x, watched.place.y + y, CurrentTime);
  }
  XFlush(watched.display);
}

constexpr double kAnswerLimitMs = 5000;

int PlaySteps(Watched& watched, const char* path, double quietMs) {
  std::ifstream steps(path);
  if (!steps) {
    std::fprintf(stderr, "first_frame_watch: cannot read %s\n", path);
    return 2;
  }
  // The keys go to the program's window (a program that grabs the keyboard
  // has them anyway).
  XSetInputFocus(watched.display, watched.window, RevertToParent, CurrentTime);
  XSync(watched.display, False);
  double first = 0, last = 0;
  WaitUntilQuiet(watched, quietMs, kAnswerLimitMs, first, last);
  std::string line;
  while (std::getline(steps, line)) {
    std::istringstream words(line);
    std::string verb, name, keys;
    words >> verb;
    if (verb.empty() || verb[0] == '#') continue;
    if (verb == "wait") {
      int ms = 0;
      words >> ms;
      usleep(static_cast<useconds_t>(ms) * 1000);
      continue;
    }
    if (verb == "move") {
      int x = 0, y = 0;
      words >> x >> y;
      MovePointer(watched, x, y);
      WaitUntilQuiet(watched, quietMs, kAnswerLimitMs, first, last);
      continue;
    }
    double pressed = 0;
    if (verb == "key" || verb == "time") {
      if (verb == "time") words >> name;
      words >> keys;
      pressed = NowMs();
      if (!PressKeys(watched.display, keys)) return 2;
    } else if (verb == "click") {
      int x = 0, y = 0;
      words >> name >> x >> y;
      MovePointer(watched, x, y);
      WaitUntilQuiet(watched, quietMs, kAnswerLimitMs, first, last);
      pressed = NowMs();
      XTestFakeButtonEvent(watched.display, 1, True, CurrentTime);
      XTestFakeButtonEvent(watched.display, 1, False, CurrentTime);
      XFlush(watched.display);
    } else {
      std::fprintf(stderr, "first_frame_watch: unknown step: %s\n", line.c_str());
      return 2;
    }
    WaitUntilQuiet(watched, quietMs, kAnswerLimitMs, first, last);
    if (!name.empty()) {
      if (first < 0) {
        std::printf("answer %s none none\n", name.c_str());
      } else {
        std::printf("answer %s %.3f %.3f\n", name.c_str(), first - pressed, last - pressed);
      }
      std::fflush(stdout);
    }
  }
  return 0;
}

void EndProgram(pid_t child) {
  kill(child, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* answers = nullptr;
  double quietMs = 300;
  std::vector<Area> ignoredInWindow;
  int first = 1;
  while (first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0) {
    const std::string option = argv[first];
    if (option == "--answers") {
      answers = argv[first + 1];
    } else if (option == "--quiet") {
      quietMs = std::atof(argv[first + 1]);
    } else if (option == "--ignore") {
      Area area;
      if (std::sscanf(argv[first + 1], "%d,%d,%d,%d", &area.x, &area.y, &area.width, &area.height) != 4) break;
      ignoredInWindow.push_back(area);
    } else {
      break;
    }
    first += 2;
  }
  if (first >= argc) {
    std::fprintf(stderr,
                 "usage: first_frame_watch [--answers STEPS] [--quiet MS] [--ignore X,Y,W,H]... "
                 "PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  argv += first - 1;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_frame_watch: no X display\n");
    return 2;
  }
  int damageEvent = 0;
  int damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "first_frame_watch: the X server has no Damage extension\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  // Every drawing on the screen, the children's included, as it is done.
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);

  const double start = NowMs();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    close(ConnectionNumber(display));
    dup2(STDERR_FILENO, STDOUT_FILENO);  // the watcher's output holds only its figures
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }

  Window window = 0;
  int x = 0, y = 0, width = 0, height = 0;
  double mapped = -1;
  double drawn = -1;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  while (drawn < 0 && NowMs() - start < 10000) {
    if (XPending(display) == 0) {
      if (waitpid(child, nullptr, WNOHANG) == child) {
        std::fprintf(stderr, "first_frame_watch: %s ended before its first frame\n", argv[1]);
        return 1;
      }
      poll(&connection, 1, 10);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    const double now = NowMs();
    if (event.type == MapNotify && window == 0 && event.xmap.event == root) {
      window = event.xmap.window;
      mapped = now;
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, window, &attributes) != 0) {
        x = attributes.x;
        y = attributes.y;
        width = attributes.width;
        height = attributes.height;
      }
    } else if (event.type == damageEvent + XDamageNotify && window != 0) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (Overlaps(damage.area, x, y, width, height)) drawn = now;
    }
  }
  if (drawn < 0) {
    EndProgram(child);
    std::fprintf(stderr, "first_frame_watch: %s drew nothing within 10 s\n", argv[1]);
    return 1;
  }
  std::printf("%.3f %.3f\n", mapped - start, drawn - start);
  std::fflush(stdout);
  int code = 0;
  if (answers != nullptr) {
    Watched watched{display, damageEvent, window, {x, y, width, height}, {}};
    for (const Area& area : ignoredInWindow) watched.ignored.push_back({x + area.x, y + area.y, area.width, area.height});
    code = PlaySteps(watched, answers, quietMs);
  }
  EndProgram(child);
  return code;
}
