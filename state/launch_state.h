#pragma once
// What a launch hands the host beyond the keys, and where a launcher that
// starts the shell again after each command brings the user back to.
#include <cstdint>
#include <string>

namespace kestran {

// A place on the desktop: a menu file as menuPath names it, a page and the
// highlighted slot.
struct ReturnPoint {
  std::string menuPath;  // empty: none
  std::int16_t page = 0;
  std::int16_t slot = 0;
};

struct LaunchState {
  // The icon's command came from its menu's command file (its target a key):
  // the command, its working directory and whether it needs a terminal, for
  // the host to run in place of the key the keyboard holds.
  bool fromCommandFile = false;
  std::string command;    // UTF-8
  std::string directory;  // UTF-8; empty: none
  bool terminal = false;
};

// Set by a host that starts the shell again after each launch (--loop).
struct ComeBackState {
  bool enabled = false;     // the host starts the shell again: a sub-menu's fault waits for a key
  ReturnPoint startAt;      // where start-up opens the desktop instead of the main menu's page 1
  // What kept the last launch from running (code page 437), told on the
  // status bar once the desktop is drawn; empty: nothing to tell.
  std::string startProblem;
  // Filled in by the shell as it ends: where the next start should bring the
  // user (at a launch, the launched icon's place; after a sub-menu that could
  // not be opened, the menu it was chosen from), and whether it ended on a
  // menu file's fault rather than by EXIT.
  ReturnPoint cameFrom;     // the menu shown before the last sub-menu was opened
  ReturnPoint returnTo;
  bool endedOnMenuFault = false;
};

}  // namespace kestran
