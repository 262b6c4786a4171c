// PAPER.ICN as arbitrary bytes: the first wallpaper at start-up, every page
// laid over it, the wallpaper commands (which write the stored choice) and
// the screen saver, beside a good menu of two pages.
//   build-fuzz/fuzz/paper_file_fuzzer fuzz/corpus/paper_file -max_len=20000
#include "fuzz/fuzz_rig.h"
#include "fuzz/tapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestran::fuzz;
  static const bool menuWritten = (WriteDriveFile("MAIN.MNU", NumberedMenuBytes(60)), true);
  (void)menuWritten;
  WriteDriveFile("PAPER.ICN", std::span<const std::uint8_t>(data, size));
  RunChecked(kEveryPageAndCommand, "C:\\MAIN");
  return 0;
}
