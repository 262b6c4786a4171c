#pragma once
// DOS (INT 21h) as the shell sees it: console output, exit, date and time,
// version, interrupt vectors.
#include <cstdint>

#include "state/shell_state.h"

namespace kestran::pc {

class Machine;

// Thrown by the DOS exit function; caught by whoever runs the program.
struct ProgramTerminated {
  int exitCode = 0;
};

struct DosDate {
  std::uint16_t year = 1980;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t weekday = 2;  // 0 Sunday .. 6 Saturday
};

struct DosTime {
  std::uint8_t hours = 0;
  std::uint8_t minutes = 0;
  std::uint8_t seconds = 0;
  std::uint8_t hundredths = 0;
};

struct DosVersion {
  std::uint8_t major = 6;
  std::uint8_t minor = 22;
};

class Dos {
 public:
  explicit Dos(Machine& machine) : machine_(machine) {}

  void DirectConsoleOutput(std::uint8_t character);  // 06h
  [[noreturn]] void Exit(std::uint8_t code);          // 4Ch
  DosDate GetDate() const;                            // 2Ah
  DosTime GetTime() const;                            // 2Ch
  DosVersion GetVersion() const;                      // 30h
  FarAddress GetVector(std::uint8_t number) const;    // 35h
  void SetVector(std::uint8_t number, FarAddress address);  // 25h

 private:
  Machine& machine_;
};

// Day of the week of a Gregorian date, 0 Sunday .. 6 Saturday.
int GregorianWeekday(int year, int month, int day);

}  // namespace kestran::pc
