// Writes the menu the whole-program figures run on into a directory:
// MAIN.MNU, three pages of numbered icons whose labels fill both lines, and
// PAPER.ICN, three wallpaper tiles; KEYS.MNU and SUB.MNU, the same pages with
// a first icon that opens the other, for the answers to keys.
//
//   make_bench_menus DIRECTORY
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/menu_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_menus DIRECTORY\n");
    return 2;
  }
  try {
    using namespace kestran;
    std::vector<IconRecord> records;
    for (int n = 1; n <= 3 * kSlotsPerPage; ++n) {
      const std::string label = "Processor" + std::to_string(n % 10) + "Release " + std::to_string(10 + n % 90);
      records.push_back(testing::MakeRecord(testing::NumberedImage(n), {label, "RUN" + std::to_string(n), ""}));
    }
    testing::WriteMenuFile(std::filesystem::path(argv[1]) / "MAIN.MNU", records);
    for (const auto& [menu, other] : {std::pair{"KEYS.MNU", "SUB.MNU"}, std::pair{"SUB.MNU", "KEYS.MNU"}}) {
      records[0].target = testing::Field<15>(other);
      testing::WriteMenuFile(std::filesystem::path(argv[1]) / menu, records);
    }
    testing::WriteNumberedMenu(std::filesystem::path(argv[1]) / "PAPER.ICN", 3);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_bench_menus: %s\n", error.what());
    return 1;
  }
  return 0;
}
