#pragma once
// What the page's address asks of a run: the clock to start at (for tests:
// ?clock=2026-12-21T10:00:00), whether to record the session as a tape,
// whether wallpaper patterns go at full speed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/dos.h"

namespace kestran::web {

struct StartClock {
  pc::DosDate date;
  std::uint32_t ticksSinceMidnight = 0;
};

// 'YYYY-MM-DD HH:MM:SS' or 'YYYY-MM-DDTHH:MM:SS' (the seconds may be left
// out), as a date and the first tick at or after that second, as --clock
// starts; nothing for a malformed or impossible date or time.
std::optional<StartClock> ParseStartClock(std::string_view text);

// The menu a link names (?menu=C:\TOOLS), as the shell's command tail:
// everything before a "/" (its trailing blanks removed, as the shell reads
// it), which would start the DOS-access password, so
// that a link can never set a password the visitor does not know. `cut` says
// whether there was one.
std::string MenuFromLink(std::string_view text, bool& cut);

// The clock at a local date and time of the page's (the browser's Date).
StartClock ClockAt(int year, int month, int day, int hours, int minutes, int seconds);

}  // namespace kestran::web
