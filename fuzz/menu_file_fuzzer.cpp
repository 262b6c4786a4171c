// The icon menu file as arbitrary bytes: start-up, every page, the wallpaper
// commands and the screen saver over it, with a good PAPER.ICN beside it.
//   build-fuzz/fuzz/menu_file_fuzzer fuzz/corpus/menu_file -max_len=70000
#include "fuzz/fuzz_rig.h"
#include "fuzz/tapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestran::fuzz;
  static const bool paperWritten = (WriteDriveFile("PAPER.ICN", PaperBytes(3)), true);
  (void)paperWritten;
  WriteDriveFile("MAIN.MNU", std::span<const std::uint8_t>(data, size));
  RunChecked(kEveryPageAndCommand, "C:\\MAIN");
  return 0;
}
