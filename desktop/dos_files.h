#pragma once
// The DOS file services: the shell's whole file work (menu file, wallpaper
// file, current drive and directory) and two string helpers.
//
// No operation reports failure through its result alone: each service clears
// state.dos.lastDosError when it starts and leaves it non-zero when it fails;
// the caller asks DosFailed right after the call whose outcome it needs.
// While a service runs, its own critical-error handler is installed, so a
// drive that is not ready or a write-protected disk makes the service fail
// instead of DOS asking the user over the graphics screen.
#include <cstdint>
#include <string>

#include "pc/dos.h"
#include "state/shell_state.h"

namespace kestran {

// How FileOpen opens: reading is enough for everything but the wallpaper
// commands that store the choice, and it also works on read-only files.
enum class FileAccess : std::uint8_t { Read = 0, ReadWrite = 2 };

// The module's codes in lastDosError. 1..21h are DOS error numbers (larger
// ones are kept as 21h); a critical error is kept as its extended error,
// 13h + its code, so that "write protected" (code 0) is not mistaken for success.
namespace dos_service_error {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kLargestDosError = 0x21;
inline constexpr std::uint16_t kBadFileName = 0x101;      // empty, or longer than 78 characters
inline constexpr std::uint16_t kNothingToMove = 0x102;    // an empty buffer, string or record length
inline constexpr std::uint16_t kStandardHandle = 0x103;   // handles the services refuse to close or seek
inline constexpr std::uint16_t kShortTransfer = 0x104;    // fewer bytes read or written than asked
}  // namespace dos_service_error

// Where CriticalErrorHandler sits in the program, as vector 24h holds it while a service runs.
inline constexpr FarAddress kCriticalErrorHandlerAddress{0x1000, 0x0240};

// Opens `name` (1 to 78 characters) with DOS access code 0 or 2 in
// compatibility sharing mode; handle is -1 on failure.
void FileOpen(ShellState& state, const std::string& name, std::int16_t& handle, FileAccess access);
// Fails for handles 0 to 4 without asking DOS.
void FileClose(ShellState& state, std::int16_t handle);
// Replaces the buffer's bytes by as many bytes read at the current position;
// a short read leaves what was read and fails.
void FileReadString(ShellState& state, std::int16_t handle, std::string& buffer);
// Reads `length` bytes of record `record` (the first is 1) into `buffer`,
// from byte (record - 1) * length in unsigned 32-bit arithmetic.
void FileReadBlock(ShellState& state, std::int16_t handle, void* buffer, std::uint32_t record,
                   std::uint16_t length);
// Writes all bytes of `data` at the current position.
void FileWriteBlock(ShellState& state, std::int16_t handle, const std::string& data);
// Moves to `position` from the start; fails for handle 0 without asking DOS.
void FileSeek(ShellState& state, std::int16_t handle, std::uint32_t position);
// The size of the first normal, read-only, hidden, system or archive file
// that matches `name` (wildcards allowed), -1 on failure.
std::int32_t FileSize(ShellState& state, const std::string& name);
// -1 if the most recent service failed, else 0.
Truth DosFailed(const ShellState& state);
// The current drive's letter as a character code (65 for A); clears lastDosError.
std::int16_t CurrentDrive(ShellState& state);
// "\" and the current directory of the drive named by the first character
// (either case; empty: the current drive); empty on failure.
std::string CurrentDirectory(ShellState& state, const std::string& drive);

// The 1-based position of the last match of pattern ("?" matches any
// character) that begins at or before position `start` (-1: anywhere); 0 if none.
std::int16_t FindLast(std::int16_t start, const std::string& text, const std::string& pattern);
// The text without its trailing blanks and NULs.
std::string TrimRight(const std::string& text);

// The same helpers in the shell's usual form; they keep no state.
inline std::int16_t FindLast(const ShellState&, std::int16_t start, const std::string& text,
                             const std::string& pattern) {
  return FindLast(start, text, pattern);
}
inline std::string TrimRight(const ShellState&, const std::string& text) { return TrimRight(text); }

// Entered by DOS through vector 24h during a service: records the error, sets
// the critical-error flag and answers "ignore" (0), so that DOS shows no prompt.
std::uint8_t CriticalErrorHandler(ShellState& state, pc::CriticalError error);

}  // namespace kestran
