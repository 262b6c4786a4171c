// One watcher for every program whose start to the first frame is timed, so
// that the figures compare: it starts the program (its arguments after the
// watcher's), and prints the milliseconds from just before the start to the
// program's first top-level window being mapped and to the first drawing the
// X server reports inside that window (the Damage extension on the root
// window, set up before the start, so that no drawing is missed however
// soon it comes). Then it ends the program (SIGTERM, SIGKILL after 2 s).
// The program's own output goes to the watcher's standard error.
//
//   first_frame_watch PROGRAM [ARGUMENTS...]   prints "MAPPED_MS DRAWN_MS"
//
// Exit code 1 when nothing was drawn within 10 s or the program ended first.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool Overlaps(const XRectangle& area, int x, int y, int width, int height) {
  return area.x < x + width && x < area.x + area.width && area.y < y + height && y < area.y + area.height;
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
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_frame_watch PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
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
  EndProgram(child);
  if (drawn < 0) {
    std::fprintf(stderr, "first_frame_watch: %s drew nothing within 10 s\n", argv[1]);
    return 1;
  }
  std::printf("%.3f %.3f\n", mapped - start, drawn - start);
  return 0;
}
