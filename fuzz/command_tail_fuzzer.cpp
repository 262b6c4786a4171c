// The DOS command tail as arbitrary bytes: the name, the password and
// everything the start-up makes of them, over a good menu and PAPER.ICN.
//   build-fuzz/fuzz/command_tail_fuzzer fuzz/corpus/command_tail -max_len=200
#include "core/startup.h"
#include "fuzz/fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestran::fuzz;
  static const bool written = (WriteDriveFile("MAIN.MNU", NumberedMenuBytes(60)),
                               WriteDriveFile("PAPER.ICN", PaperBytes(3)), true);
  (void)written;
  // DOS passes at most 126 characters.
  const std::string tail(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 126));
  (void)kestran::ParseCommandTail(tail);
  RunChecked("key Enter\nkey PgDn\nkey End\nkey Esc\ntype SECRET\nkey Enter\n", tail);
  return 0;
}
