// Writes the demo desktop's icon menu files into a directory: MAIN.MNU with
// two pages of icons and a sub-menu TOOLS.MNU. The pictures are drawn here
// from simple shapes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Picture = std::array<std::array<std::uint8_t, 32>, 32>;  // colour per pixel

// Corners are inclusive. Nothing is clipped and the array index isn't checked, so coordinates must
// stay within 0 to 31.
void Fill(Picture& p, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = colour;
}

void Frame(Picture& p, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  Fill(p, x1, y1, x2, y1, colour);
  Fill(p, x1, y2, x2, y2, colour);
  Fill(p, x1, y1, x1, y2, colour);
  Fill(p, x2, y1, x2, y2, colour);
}

// The stored layout: width and height words, then each row as four plane rows.
std::array<std::uint8_t, 516> Encode(const Picture& p) {
  std::array<std::uint8_t, 516> bytes{};
  // Words are stored low byte first; bytes 1 and 3 keep the zero from initialisation. The full
  // size is 4 + 32 rows * 16 bytes = 516.
  bytes[0] = 32;
  bytes[2] = 32;
  for (int row = 0; row < 32; ++row) {
    // Plane 0 takes the lowest bit of the colour and plane 3 the highest, so colours must be 0 to
    // 15. Colour 14 at the top left pixel sets 0x80 in bytes 8, 12 and 16 and leaves byte 4, plane
    // 0, clear.
    for (int plane = 0; plane < 4; ++plane) {
      for (int byte = 0; byte < 4; ++byte) {
        std::uint8_t bits = 0;
        for (int k = 0; k < 8; ++k) {
          const int colour = p[static_cast<std::size_t>(row)][static_cast<std::size_t>(byte * 8 + k)];
          // The leftmost of eight pixels goes into the highest bit.
          if ((colour >> plane & 1) != 0) bits = static_cast<std::uint8_t>(bits | (0x80 >> k));
        }
        // The last byte, with row 31, plane 3 and byte 3, lands at 4 + 496 + 12 + 3 = 515.
        bytes[static_cast<std::size_t>(4 + row * 16 + plane * 4 + byte)] = bits;
      }
    }
  }
  return bytes;
}

Picture Folder(std::uint8_t colour) {
  Picture p{};
  Fill(p, 2, 8, 13, 11, colour);
  Fill(p, 2, 11, 29, 27, colour);
  // Drawn after tab and body, so that the black edge separates them in row 11.
  Frame(p, 2, 11, 29, 27, 0);
  Fill(p, 4, 14, 27, 14, 15);
  return p;
}

Picture Document(std::uint8_t ink) {
  Picture p{};
  Fill(p, 7, 3, 24, 28, 15);
  Frame(p, 7, 3, 24, 28, 8);
  for (int y = 8; y <= 24; y += 4) Fill(p, 10, y, 21, y, ink);
  return p;
}

Picture Screen(std::uint8_t glow) {
  Picture p{};
  Fill(p, 3, 4, 28, 22, 8);
  Fill(p, 5, 6, 26, 20, 0);
  Fill(p, 7, 8, 12, 8, glow);
  Fill(p, 7, 11, 18, 11, glow);
  Fill(p, 7, 14, 9, 14, glow);
  Fill(p, 12, 24, 19, 26, 7);
  Fill(p, 8, 27, 23, 28, 7);
  return p;
}

Picture Calculator() {
  Picture p{};
  Fill(p, 7, 2, 24, 29, 7);
  Frame(p, 7, 2, 24, 29, 0);
  Fill(p, 9, 4, 22, 9, 2);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
      Fill(p, 9 + column * 5, 12 + row * 4, 11 + column * 5, 14 + row * 4, row == 3 && column == 2 ? 4 : 0);
  return p;
}

Picture Globe() {
  Picture p{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int dx = x - 16;
      const int dy = y - 16;
      if (dx * dx + dy * dy <= 169) {
        // Land and sea alternate in blocks of 5x4 pixels: (10, 16) gives 2 + 4 = 6 and is land.
        const bool land = ((x / 5 + y / 4) % 3) == 0;
        p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = land ? 10 : 9;
      }
    }
  return p;
}

Picture Chip(std::uint8_t colour) {
  Picture p{};
  Fill(p, 8, 8, 23, 23, colour);
  // Each i places one pin on all four sides, at 9, 12, 15, 18 and 21.
  for (int i = 9; i <= 22; i += 3) {
    Fill(p, i, 4, i, 7, 7);
    Fill(p, i, 24, i, 27, 7);
    Fill(p, 4, i, 7, i, 7);
    Fill(p, 24, i, 27, i, 7);
  }
  Fill(p, 12, 12, 19, 19, 0);
  return p;
}

struct Icon {
  std::string label;  // up to 20 characters: two lines of 10
  std::string target; // up to 15 characters
  // At most 4 characters are stored; an empty one becomes four blanks.
  std::string password;
  Picture picture;
};

// Writes one fixed-size record per icon, in list order, and replaces an existing file.
void WriteMenu(const std::string& path, const std::vector<Icon>& icons) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const Icon& icon : icons) {
    // 516 picture bytes, then label 20, target 15 and password 4, make 555.
    std::array<char, 555> record{};
    const auto image = Encode(icon.picture);
    std::memcpy(record.data(), image.data(), image.size());
    // Blanks fill the 39 text bytes first, so short fields end in blanks, not zeros. The copies
    // below stop at each field's width, as a longer text would run into the next field.
    std::memset(record.data() + 516, ' ', 39);
    std::memcpy(record.data() + 516, icon.label.data(), std::min<std::size_t>(icon.label.size(), 20));
    std::memcpy(record.data() + 536, icon.target.data(), std::min<std::size_t>(icon.target.size(), 15));
    std::memcpy(record.data() + 551, icon.password.data(), std::min<std::size_t>(icon.password.size(), 4));
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
  }
  // A stream that failed to open stays failed through the writes, so this test after the loop
  // catches that too. Exiting here also keeps later menus from being written.
  if (!out) {
    std::fprintf(stderr, "make_demo_menus: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Ten characters a line.
std::string Label(const std::string& first, const std::string& second) {
  std::string line = first;
  // Pads or cuts the first line to 10 characters, so the second begins at column 10: "Tools" gets
  // five blanks before "sub-menu".
  line.resize(10, ' ');
  return line + second;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_menus DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  // The first target must match the name under which the sub-menu is written below.
  std::vector<Icon> main = {
      {Label("Tools", "sub-menu"), "TOOLS.MNU", "", Folder(14)},
      {Label("Directory", "listing"), "DIR", "", Document(1)},
      {Label("Shell", ""), "COMMAND", "", Screen(10)},
      {Label("Calculate", ""), "CALC", "", Calculator()},
      {Label("Network", "status"), "NET", "", Globe()},
      {Label("System", "info"), "MEM", "", Chip(2)},
      {Label("Private", "(locked)"), "SECRET", "KEY", Folder(12)},
      {Label("Editor", ""), "EDIT", "", Document(4)},
  };
  // Enough further entries for a second page.
  for (int i = 1; main.size() < 60; ++i) {
    // Eight entries exist already, so i runs from 1 to 52. Odd numbers become documents in colours
    // 2, 4 or 6, even ones folders in 9, 11 or 13; i = 1 gives WORK1 with ink 2.
    const std::string number = std::to_string(i);
    main.push_back({Label("Project", number), "WORK" + number, "", i % 2 ? Document(static_cast<std::uint8_t>(1 + i % 6))
                                                                        : Folder(static_cast<std::uint8_t>(9 + i % 6))});
  }
  WriteMenu(directory + "/MAIN.MNU", main);
  // The first entry leads back to MAIN.MNU, so the two menus refer to each other by name.
  WriteMenu(directory + "/TOOLS.MNU", {
                                          {Label("Main menu", ""), "MAIN.MNU", "", Folder(11)},
                                          {Label("Disk", "check"), "CHKDSK", "", Chip(5)},
                                          {Label("Notes", ""), "NOTES", "", Document(2)},
                                      });
  return 0;
}
