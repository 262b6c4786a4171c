#pragma once
// Fixed addresses of the PC that the shell relies on.
#include <cstdint>

namespace kestran::pc {

inline constexpr std::uint16_t kBiosDataSegment = 0x0040;
inline constexpr std::uint16_t kKeyboardFlags = 0x0017;     // byte; bit 3 while Alt is held
inline constexpr std::uint16_t kKeyboardHead = 0x001A;      // word
inline constexpr std::uint16_t kKeyboardTail = 0x001C;      // word
inline constexpr std::uint16_t kKeyboardRingStart = 0x001E;
inline constexpr std::uint16_t kKeyboardRingEnd = 0x003E;   // one past the last slot
inline constexpr std::uint16_t kVideoMode = 0x0049;         // byte
inline constexpr std::uint16_t kVideoColumns = 0x004A;      // word
inline constexpr std::uint16_t kCursorPositions = 0x0050;   // 8 words, low byte column, high byte row
inline constexpr std::uint16_t kCrtControllerPort = 0x0063; // word
inline constexpr std::uint16_t kTickCounter = 0x006C;       // dword
inline constexpr std::uint16_t kMidnightFlag = 0x0070;      // byte
inline constexpr std::uint16_t kVideoRows = 0x0084;         // byte: rows on screen - 1
inline constexpr std::uint16_t kCharacterHeight = 0x0085;   // word

inline constexpr std::uint16_t kGraphicsSegment = 0xA000;
inline constexpr std::uint16_t kTextSegment = 0xB800;
inline constexpr std::uint16_t kVideoBiosSegment = 0xC000;
inline constexpr std::uint16_t kCellFontOffset = 0x1000;    // C000:1000, the 8x16 table behind vector 43h
inline constexpr std::uint16_t kRomFontSegment = 0xF000;
inline constexpr std::uint16_t kRomFontOffset = 0xFA6E;     // F000:FA6E, the ROM 8x8 font (codes 0..127)
inline constexpr std::uint16_t kMouseDriverSegment = 0xD000; // where vector 33h points while a driver is there
inline constexpr std::uint16_t kDosCriticalHandlerSegment = 0xF000;
inline constexpr std::uint16_t kDosCriticalHandlerOffset = 0xE000;

inline constexpr std::uint32_t kTicksPerDay = 1573040;

inline constexpr std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return ((static_cast<std::uint32_t>(segment) << 4) + offset) & 0xFFFFF;
}

}  // namespace kestran::pc
