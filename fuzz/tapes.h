#pragma once
// The tape that the file fuzzers play: past the notice, through every page
// (a menu of the largest size the fuzzer tries has fewer than 130 pages),
// the wallpaper commands by their keys, the screen saver by Tab and by the
// idle limit, each ended by a key, then EXIT.
#include <string>

namespace kestran::fuzz {

inline const std::string kEveryPageAndCommand = [] {
  std::string tape = "key Enter\nkey End\nkey Right\nkey Down\n";
  for (int page = 0; page < 130; ++page) tape += "key PgDn\nkey End\n";
  tape += "key PgUp\nkey Home\n";
  tape += "key Alt+W\nkey Alt+W\nkey Alt+F\nkey Alt+R\nkey Alt+S\nwait 40t\nkey a\n";
  tape += "key Tab\nwait 100t\nkey a\nwait 270s\nkey a\n";
  tape += "key Esc\n";
  return tape;
}();

}  // namespace kestran::fuzz
