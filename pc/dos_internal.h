#pragma once
// What the parts of DOS pass between them: the outcome of a function's work and
// a DOS name taken apart. Only pc/dos*.cpp include this.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace kestran::pc {

inline constexpr std::size_t kLongestDirectory = 63;  // what fits function 47h's 64 bytes
inline constexpr std::uint8_t kKeptAttributes =
    file_attribute::kHidden | file_attribute::kSystem | file_attribute::kArchive;

// What a function's work came to: success with a value (AX, or DX:AX), a DOS
// error, or a critical error that the handler must hear about.
struct Dos::Outcome {
  bool carry = false;
  std::uint32_t value = 0;
  std::uint16_t extendedError = 0;
  std::optional<CriticalError> critical;

  static Outcome Success(std::uint32_t value) { return {false, value, 0, std::nullopt}; }
  static Outcome Failure(std::uint16_t error) { return {true, error, 0, std::nullopt}; }
  static Outcome Critical(CriticalError error) { return {false, 0, 0, error}; }
  bool Succeeded() const { return !carry && !critical; }
  DosResult Result() const { return {carry, static_cast<std::uint16_t>(value & 0xFFFF)}; }
};

// A DOS name taken apart: its drive, the host names of the directory it lies
// in, and its last component as written (empty when it names that directory).
struct Dos::Location {
  std::uint8_t drive = 0;
  std::vector<std::string> directory;
  std::string last;
};

}  // namespace kestran::pc
