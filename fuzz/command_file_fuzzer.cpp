// A menu's command file as arbitrary bytes: the shell reads it at the launch
// of a key (a launch, or the message and the desktop again), and a sound
// file is written back to the same text and entries.
//   build-fuzz/fuzz/command_file_fuzzer fuzz/corpus/command_file -max_len=4000
#include <cstring>

#include "desktop/menu_commands.h"
#include "fuzz/fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestran::fuzz;
  static const bool written = [] {
    // Three icons whose targets are the keys of records 1 to 3.
    std::vector<std::uint8_t> menu = NumberedMenuBytes(3);
    for (std::uint32_t record = 1; record <= 3; ++record) {
      const std::string key = kestran::CommandKey(record);
      std::uint8_t* target = menu.data() + (record - 1) * kestran::IconRecord::kSize + 536;
      std::memset(target, ' ', 15);
      std::memcpy(target, key.data(), key.size());
    }
    WriteDriveFile("MAIN.MNU", menu);
    WriteDriveFile("PAPER.ICN", PaperBytes(3));
    return true;
  }();
  (void)written;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<std::uint32_t, kestran::MenuCommand> entries;
  if (kestran::ParseCommandFile(text, entries).empty()) {
    const std::string again = kestran::WriteCommandFile(entries);
    std::map<std::uint32_t, kestran::MenuCommand> reread;
    if (!kestran::ParseCommandFile(again, reread).empty()) Broken("a written command file does not read back", 0);
    if (kestran::WriteCommandFile(reread) != again) Broken("a command file reads back to other entries", 0);
  }
  WriteDriveFile("MAIN.CMD", std::span<const std::uint8_t>(data, size));
  RunChecked("key Enter\nkey Right\nkey Enter\nwait 4s\nkey Left\nkey Enter\nwait 4s\nkey Esc\n", "MAIN");
  return 0;
}
