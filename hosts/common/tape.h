#pragma once
// The tape: input steps for a headless run, one a line, '#' starts a comment.
//   key NAME | type TEXT | move X Y | press B [X Y] | release B | click B X Y
//   hold alt | let alt | wait D (300s, 500ms, 18t; a day at most) | shot NAME
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/addresses.h"

namespace kestran::common {

enum class StepKind { Key, Move, Press, Release, HoldAlt, LetAlt, Wait, Shot };

struct TapeStep {
  StepKind kind = StepKind::Key;
  std::uint16_t keyWord = 0;  // Key
  int x = 0;                  // Move
  int y = 0;
  int button = 0;             // Press, Release: 0 left, 1 right, 2 middle
  std::uint32_t ticks = 0;    // Wait
  std::string name;           // Shot
  int line = 0;               // where the step stands on the tape
};

struct TapeError {
  int line = 0;
  std::string message;
};

struct Tape {
  std::vector<TapeStep> steps;
};

// A step's line may be at most this long (a `type` of a whole page of text fits).
inline constexpr std::size_t kLongestTapeLine = 4096;

// A `wait` may last at most a day of virtual time (86400s): the screen saver
// still animates every few ticks of it, so a day costs a second or so of work
// and a longer time is written as several waits.
inline constexpr std::uint32_t kLongestWaitTicks = pc::kTicksPerDay;

// Parses a whole tape; on the first bad line returns the error instead.
std::optional<Tape> ParseTape(std::string_view text, TapeError& error);

// Timer ticks in a duration word: 300s, 500ms, 18t (ticks of 1/18.2 s).
std::optional<std::uint32_t> ParseDuration(std::string_view word);

}  // namespace kestran::common
