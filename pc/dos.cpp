#include "pc/dos.h"

#include "pc/machine.h"

namespace kestran::pc {

int GregorianWeekday(int year, int month, int day) {
  // Sakamoto's method: 0 is Sunday.
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

void Dos::DirectConsoleOutput(std::uint8_t character) {
  HostPort* host = machine_.Host();
  if (host == nullptr) return;
  if (character == 7) {
    host->Bell(machine_);
  } else {
    const char text[1] = {static_cast<char>(character)};
    host->ConsoleWrite(std::string_view(text, 1));
  }
}

void Dos::Exit(std::uint8_t code) {
  machine_.Video().FlushTextLine();
  throw ProgramTerminated{code};
}

DosDate Dos::GetDate() const { return machine_.Today(); }

DosTime Dos::GetTime() const {
  // DOS turns the tick count into a time of day in hundredths of a second.
  const std::uint64_t hundredths = static_cast<std::uint64_t>(machine_.Ticks()) * 8640000u / kTicksPerDay;
  DosTime t;
  t.hours = static_cast<std::uint8_t>(hundredths / 360000u);
  t.minutes = static_cast<std::uint8_t>(hundredths / 6000u % 60u);
  t.seconds = static_cast<std::uint8_t>(hundredths / 100u % 60u);
  t.hundredths = static_cast<std::uint8_t>(hundredths % 100u);
  return t;
}

DosVersion Dos::GetVersion() const { return {}; }

FarAddress Dos::GetVector(std::uint8_t number) const {
  const auto at = static_cast<std::uint16_t>(number * 4);
  return {machine_.Read16(0, static_cast<std::uint16_t>(at + 2)), machine_.Read16(0, at)};
}

void Dos::SetVector(std::uint8_t number, FarAddress address) {
  const auto at = static_cast<std::uint16_t>(number * 4);
  machine_.Write16(0, at, address.offset);
  machine_.Write16(0, static_cast<std::uint16_t>(at + 2), address.segment);
}

}  // namespace kestran::pc
