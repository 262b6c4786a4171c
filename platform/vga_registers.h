#pragma once
// The VGA registers the drawing procedures program, by their port and index
// numbers, and the state every drawing procedure leaves them in.
#include <cstdint>

#include "pc/machine.h"

namespace kestran::vga {

inline constexpr std::uint16_t kSequencerIndex = 0x3C4;
inline constexpr std::uint16_t kSequencerData = 0x3C5;
inline constexpr std::uint16_t kGraphicsIndex = 0x3CE;
inline constexpr std::uint16_t kGraphicsData = 0x3CF;

inline constexpr std::uint8_t kMapMaskIndex = 2;  // sequencer

// Graphics controller indices.
inline constexpr std::uint8_t kSetReset = 0;
inline constexpr std::uint8_t kEnableSetReset = 1;
inline constexpr std::uint8_t kDataRotate = 3;  // bits 3-4: 0 replace, 3 exclusive-or
inline constexpr std::uint8_t kMode = 5;        // bits 0-1 write mode, bit 3 read mode
inline constexpr std::uint8_t kColourDontCare = 7;
inline constexpr std::uint8_t kBitMask = 8;

inline constexpr std::uint8_t kFunctionXor = 0x18;
inline constexpr std::uint8_t kWriteMode2 = 0x02;

inline constexpr int kBytesPerRow = 80;
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

inline void SetGraphicsRegister(pc::Machine& machine, std::uint8_t index, std::uint8_t value) {
  machine.Out(kGraphicsIndex, index);
  machine.Out(kGraphicsData, value);
}

inline void SetMapMask(pc::Machine& machine, std::uint8_t planes) {
  machine.Out(kSequencerIndex, kMapMaskIndex);
  machine.Out(kSequencerData, planes);
}

// Write mode 0, replace, no rotation, set/reset off, all bits and planes
// open: the state that the video BIOS and every other drawing procedure expect.
inline void RestoreDefaults(pc::Machine& machine) {
  SetGraphicsRegister(machine, kMode, 0);
  SetGraphicsRegister(machine, kDataRotate, 0);
  SetGraphicsRegister(machine, kEnableSetReset, 0);
  SetGraphicsRegister(machine, kBitMask, 0xFF);
  SetMapMask(machine, 0x0F);
}

}  // namespace kestran::vga
