#pragma once
// The video BIOS functions (INT 10h) that the shell calls, and the record of
// text written through them that hosts receive line by line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestran::pc {

class Machine;

inline constexpr std::uint8_t kTextMode = 0x03;      // 80x25 16-colour text
inline constexpr std::uint8_t kGraphicsMode = 0x12;  // 640x480 16-colour planar

struct VideoModeInfo {
  std::uint8_t mode = 0;
  std::uint8_t columns = 0;
  std::uint8_t page = 0;
};

struct DisplayCombination {
  std::uint8_t al = 0;         // 1Ah when the function is supported
  std::uint8_t active = 0;     // BL
  std::uint8_t alternate = 0;  // BH
};

struct EgaInformation {
  std::uint8_t bh = 0;  // 0 colour mode, 1 monochrome mode
  std::uint8_t bl = 0x10;  // memory size; still 10h when no EGA answered
  std::uint8_t ch = 0;  // feature bits
  std::uint8_t cl = 0;  // switch setting
};

class VideoBios {
 public:
  explicit VideoBios(Machine& machine) : machine_(machine) {}

  void SetMode(std::uint8_t mode);                                         // AH=00h
  VideoModeInfo GetMode() const;                                           // AH=0Fh
  void SetCursorPosition(std::uint8_t row, std::uint8_t column);           // AH=02h, from 0
  std::pair<std::uint8_t, std::uint8_t> CursorPosition() const;            // AH=03h: row, column
  void WriteCharacter(std::uint8_t character, std::uint8_t attribute);     // AH=09h, once, at the cursor
  void ScrollUp(std::uint8_t lines, std::uint8_t attribute, std::uint8_t top, std::uint8_t left,
                std::uint8_t bottom, std::uint8_t right);                   // AH=06h; 0 lines clears
  DisplayCombination ReadDisplayCombination() const;                       // AX=1A00h
  EgaInformation GetEgaInformation() const;                                // AH=12h BL=10h

  // Hands a line that has been written but not ended to the host.
  void FlushTextLine();

 private:
  // Whether a line end with nothing written since the last one still reaches the host.
  enum class EmptyLine { Skip, Send };
  void EndTextLine(EmptyLine empty);
  void DrawGraphicsCell(std::uint8_t row, std::uint8_t column, std::uint8_t character, std::uint8_t attribute);

  Machine& machine_;
  std::string lineText_;
  std::vector<std::uint8_t> lineAttributes_;
};

}  // namespace kestran::pc
