#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "app/help_text.h"
#include "hosts/common/terminal_text.h"
#include "pc/addresses.h"

namespace kestran::app {

namespace {
constexpr const char* kDescription =
    "Kestran: a graphical menu shell. Opens the icon menu file MENU (\".MNU\" is added when the name has no\n"
    "\".\"; a host path such as demo/main.mnu works too) on a 640x480 16-colour desktop. /PASSWORD is the\n"
    "DOS-access password that guards EXIT and the screen saver; it is visible to other users in the process\n"
    "list, so prefer --password-file or the KESTRAN_PASSWORD environment variable (taken out of the\n"
    "environment at start, so no launched command sees it). Give it in one of the three places only. Its\n"
    "first 10 characters count, as at DOS (a longer one is told in one line on standard error), and they\n"
    "must be ones the password prompt can take back: code page 437 (UTF-8 is turned into it), no control\n"
    "character and no blank (but the one run of blanks Backspace leaves after ten typed characters, ending\n"
    "at the ninth); anything else is refused with exit code 2.";

constexpr const char* kFooter =
    "Tape steps (one a line, '#' starts a comment): key NAME | type TEXT | move X Y | press B [X Y] |\n"
    "release B | click B X Y | hold alt | let alt | wait D (300s, 500ms, 18t; a day, 86400s, at most) | shot NAME.\n"
    "Key names: Enter Esc Tab Backspace Space Up Down Left Right Home End PgUp PgDn F1..F12 or a character,\n"
    "with Alt+, Ctrl+ or Shift+ in front. B is left, right or middle.\n"
    "Sound log lines: TICK FREQUENCY_HZ LENGTH_TICKS for a tone, TICK bell for the bell.\n"
    "Commands: an icon whose target is a key (': K7') runs the command its menu's command file holds\n"
    "(MAIN.CMD beside MAIN.MNU, written by kestran-menu), of any length, in the directory it names (else\n"
    "where kestran was started, as every command), and where it needs a terminal and kestran has none\n"
    "(from the desktop's menu), in a terminal window ($TERMINAL, x-terminal-emulator or xterm) that waits for\n"
    "Enter at its end. A command file that is missing or unsound is named on the status bar, nothing runs.\n"
    "Exit code: the shell's own (0; 1 without a colour VGA display; 6 for a missing or invalid menu,\n"
    "sub-menu or wallpaper file, or an empty command line), 2 for a bad host option or an\n"
    "unusable file given to one, 3 when a headless tape has run out while the shell waits for input (or the shell\n"
    "has waited on the clock alone for an hour of virtual time after the tape's end or without taking its next step),\n"
    "4 when a shot, the sound log, the recorded tape or the command file of --handoff file:PATH could not be\n"
    "written, 5 when the window's display went away under the run, 7 when --handoff tty was asked for and\n"
    "the command cannot be pushed into a terminal (none, or the kernel refuses TIOCSTI; nothing is run),\n"
    "8 when a launched icon's command cannot run as its menu asks (its directory missing, or no terminal\n"
    "window to be found for a command that needs a terminal; nothing is run),\n"
    "128+N after signal N (SIGINT, SIGTERM, SIGHUP: the run ends cleanly, its files written whole, also\n"
    "while a host call blocks; with --loop the running command's process group gets the signal too).";

// Splits "L=DIR" at a fixed place, so "m=/srv/a=b" gives drive M and directory "/srv/a=b". "C=" is
// refused for want of a directory; whether the directory exists is not looked at.
bool ParseDriveMapping(const std::string& text, DriveMapping& mapping) {
  if (text.size() < 3 || text[1] != '=') return false;
  // The cast matters: toupper is undefined for a negative char, which a byte above 0x7F may be.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (letter < 'A' || letter > 'Z') return false;
  mapping.letter = letter;
  mapping.directory = text.substr(2);
  return true;
}
}  // namespace

// Both results are written only once the whole text has been accepted, so a refused clock leaves
// the caller's values alone.
bool ParseClock(const std::string& text, pc::DosDate& date, std::uint32_t& ticks) {
  // Exactly 'YYYY-MM-DD HH:MM:SS': sscanf alone would also take signs, blanks
  // and single digits ("2024-01-01 -1:00:00" would become a time before midnight).
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // Where the shape has 'd' the text needs a digit; elsewhere it needs the very same character.
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char tail = 0;
  // Six is the count without the tail; a character left over after the seconds would make it
  // seven.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second, &tail) !=
      6) {
    return false;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  // 2000 is a leap year by the 400 rule. February has 28 in the table and gains its 29th day in
  // the next line.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  // No test for negative values is needed, since the shape check has let only digits through.
  if (hour > 23 || minute > 59 || second > 59) return false;
  date.year = static_cast<std::uint16_t>(year);
  date.month = static_cast<std::uint8_t>(month);
  date.day = static_cast<std::uint8_t>(day);
  // The first tick at or after that second, so the clock reads exactly that time.
  const std::uint64_t seconds = static_cast<std::uint64_t>(hour) * 3600u + static_cast<std::uint64_t>(minute) * 60u +
                                static_cast<std::uint64_t>(second);
  // Adding 86399 before dividing by 86400 rounds up: 00:00:00 stays tick 0, and any fraction of a
  // tick goes to the next one. Rounding down could leave the clock showing the second before. The
  // product is worked out in 64 bits and narrowed after the division.
  ticks = static_cast<std::uint32_t>((seconds * pc::kTicksPerDay + 86399u) / 86400u);
  return true;
}

ParseOutcome ParseHostOptions(int argc, char** argv) {
  HostOptions options;
  CLI::App cli(kDescription, "kestran");
  cli.footer(kFooter);
  cli.set_version_flag("--version", "kestran " KESTRAN_VERSION);
  // The options' names in a column of their own, narrower on a narrow terminal.
  const std::size_t helpWidth = HelpWidth();
  const std::size_t optionColumn = helpWidth >= 80 ? 34 : helpWidth / 3;
  cli.get_formatter()->column_width(optionColumn);

  std::vector<std::string> drives;
  std::string clock;
  std::string handoff = "auto";
  std::string scale = "fit";
  cli.add_option("MENU", options.words, "MENU [/PASSWORD]: the shell's command line, as typed at DOS")->type_name("");
  cli.add_option("--drive", drives,
                 "DOS drive L: is host directory DIR (default C=/; the current drive is C:, its current\n"
                 "directory the host's)")
      ->type_name("L=DIR")
      ->allow_extra_args(false);
  cli.add_flag("--headless", options.headless, "no window: play --tape and save shots");
  cli.add_option("--tape", options.tapePaths,
                 "input steps for a headless run (- for standard input); implies --headless; with --loop,\n"
                 "once for each start")
      ->type_name("FILE")
      ->allow_extra_args(false);
  cli.add_flag("--loop", options.loop,
               "run a launched command with /bin/sh -c, wait for it and start again where the user was (the\n"
               "launched icon's menu, page and icon; the notice only the first time); a sub-menu that cannot be\n"
               "opened shows its message until a key and brings back the menu it was chosen from; EXIT, closing\n"
               "the window or a failing start ends it; headless, each start plays\n"
               "the next --tape and the loop ends when none is left. The command runs as a job of its own: it\n"
               "holds the terminal, Ctrl+C reaches it alone, Ctrl+Z stops the whole loop; the password is read\n"
               "once for the whole loop");
  cli.add_option("--shots", options.shotsDirectory, "where 'shot NAME' writes NAME.png (default: .)")
      ->type_name("DIR");
  cli.add_option("--clock", clock, "start of the virtual clock, 'YYYY-MM-DD HH:MM:SS' (default: now)")
      ->type_name("TIME");
  cli.add_option("--display", options.displayName, "the display the virtual PC reports (default vga)")
      ->type_name("vga|ega|cga|mda|hercules|mcga");
  cli.add_flag("--no-mouse", options.noMouse, "no mouse driver present");
  cli.add_option("--handoff", handoff,
                 "how a launched command reaches the host: tty pushes it into the terminal's input (exit 7,\n"
                 "nothing run, where it cannot), exec runs /bin/sh -c COMMAND in place of kestran, print writes\n"
                 "it alone to standard output (the text screen goes to standard error), file:PATH writes it to\n"
                 "PATH (tty, print and file: give one line, with a command file's directory as\n"
                 "(cd -- 'DIR' && COMMAND); replaced whole, never written\n"                 "through a link; a run that launches nothing removes an older one); auto is tty where\n"
                 "possible, else exec (headless: print, the text screen on standard output before it)")
      ->type_name("auto|tty|exec|print|file:PATH");
  cli.add_option("--sound-log", options.soundLogPath, "write one line per tone or bell to FILE")->type_name("FILE");
  cli.add_option("--password-file", options.passwordFile,
                 "read the DOS-access password from the first line of FILE, once (also for --loop)\n"
                 "(refused when that line is empty, blank, longer than 1024 bytes or not a password the\n"
                 "prompt can take back)")
      ->type_name("FILE");
  cli.add_flag("--fullscreen", options.fullscreen, "window host: full screen, pointed at as a window (F11 toggles it)");
  cli.add_option("--scale", scale,
                 "window host: fit (the default) opens the window as large as the screen's work area\n"
                 "holds, full screen fills the screen: the largest 4:3 picture, at a whole scale when\n"
                 "that is at least 80 % of its height, else at the exact fit with evenly spread pixels;\n"
                 "N (1 to 16) opens the window at that whole scale, kept with a warning where it does\n"
                 "not fit the screen")
      ->type_name("fit|N");
  cli.add_flag("--capture-mouse", options.captureMouse, "window host: capture the mouse, moved by mickeys");
  cli.add_flag("--fast", options.fast,
               "window host: no pacing anywhere. Without it the wallpaper is laid at about 0.7 s a pattern, "
               "so that it is seen, only on the first desktop and for New Wallpaper, Show Paper, Fixed Paper "
               "and Random Paper; any key or click finishes that laying at once, and every other drawing "
               "goes at full speed");
  cli.add_option("--record", options.recordPath, "window host: record what the user does as a tape (mode 0600); passwords are\n"
                 "left out: no key typed at a password prompt and no DOS-access password is\n"
                 "written, a comment marks where a password was typed, to be added by hand; with --loop the\n"
                 "second start is recorded into TAPE.2, the third into TAPE.3, and so on")
      ->type_name("TAPE");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << WrapHelp(cli.help(), helpWidth, optionColumn);
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion&) {
    std::cout << cli.version() << "\n";
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& error) {
    // Its message quotes the word given: shown as every host message shows one.
    std::cerr << "kestran: " << common::HostTextShown(error.what(), 1024) << " (see kestran --help)\n";
    return {std::nullopt, 2};
  }

  auto fail = [](const std::string& reason) {
    std::cerr << "kestran: " << reason << " (see kestran --help)\n";
    return ParseOutcome{std::nullopt, 2};
  };
  for (const std::string& text : drives) {
    DriveMapping mapping;
    if (!ParseDriveMapping(text, mapping)) return fail("--drive takes L=DIR, such as C=/home/me/menus: " + common::HostTextShown(text));
    options.drives.push_back(mapping);
  }
  if (!clock.empty()) {
    pc::DosDate date;
    if (!ParseClock(clock, date, options.clockTicks)) {
      return fail("--clock takes 'YYYY-MM-DD HH:MM:SS' between 1980 and 2099: " + common::HostTextShown(clock));
    }
    options.clockDate = date;
  }
  const auto display = pc::DisplayHardware::Named(options.displayName);
  if (!display) return fail("--display takes vga, ega, cga, mda, hercules or mcga: " + common::HostTextShown(options.displayName));
  options.display = *display;
  if (scale == "fit") {
    options.scale = 0;
  } else if (scale.empty() || scale.size() > 2 || scale.find_first_not_of("0123456789") != std::string::npos ||
             std::stoi(scale) < 1 || std::stoi(scale) > 16) {
    return fail("--scale takes fit or a whole number from 1 to 16: " + common::HostTextShown(scale));
  } else {
    options.scale = std::stoi(scale);
  }
  if (handoff == "auto") {
    options.handoff = HandoffMode::Auto;
  } else if (handoff == "tty") {
    options.handoff = HandoffMode::Tty;
  } else if (handoff == "exec") {
    options.handoff = HandoffMode::Exec;
  } else if (handoff == "print") {
    options.handoff = HandoffMode::Print;
  } else if (handoff.rfind("file:", 0) == 0 && handoff.size() > 5) {
    options.handoff = HandoffMode::File;
    options.handoffFile = handoff.substr(5);
  } else {
    return fail("--handoff takes auto, tty, exec, print or file:PATH: " + common::HostTextShown(handoff));
  }
  if (!options.tapePaths.empty()) options.tapePath = options.tapePaths.front();
  if (options.tapePaths.size() > 1 && !options.loop) return fail("--tape is given once, or once for each start with --loop");
  if (options.headless && !options.tapePath) return fail("--headless needs --tape FILE");
  if (options.tapePath) options.headless = true;  // a tape is played by the headless host
  return {std::move(options), 0};
}

}  // namespace kestran::app
