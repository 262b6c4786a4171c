#include "platform/rom_text.h"

#include "pc/machine.h"
#include "platform/graphics.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr unsigned kRomGlyphs = 128;
constexpr int kGlyphRows = 8;
}  // namespace

void DrawRomText(ShellState& state, std::string_view text, std::int16_t& x, std::int16_t y, std::int16_t colour,
                 std::int16_t step) {
  pc::Machine& machine = *state.machine;
  for (const char character : text) {
    const auto code = static_cast<unsigned char>(character);
    if (code < kRomGlyphs) {
      for (int j = 0; j < kGlyphRows; ++j) {
        const auto at = static_cast<std::uint16_t>(pc::kRomFontOffset + code * kGlyphRows + j);
        const std::uint8_t bits = machine.Read8(pc::kRomFontSegment, at);
        const auto row = static_cast<std::int16_t>(y + j);
        DrawLine(state, x, row, static_cast<std::int16_t>(x + 8), row, colour, static_cast<LineStyle>(bits << 7));
      }
    }
    x = static_cast<std::int16_t>(x + step);
  }
}

}  // namespace kestran
