// kestran-menu dump and paper dump on any bytes, as the commands run: the
// bytes as FUZZ.MNU (its description, pictures and contact sheet written
// into the drive directory) and as PAPER.ICN (its report to a file standing
// for standard output, its tiles written). A command succeeds exactly when
// the bytes are whole records with at most one spare byte; its messages
// hold no control character; a description written builds the same bytes
// again; the report counts the records and names the stored choice only
// when it is one of them.
//   build-fuzz/fuzz/menu_dump_fuzzer fuzz/corpus/menu_dump -max_len=20000
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_rig.h"
#include "tools/kestran_menu/commands.h"
#include "tools/kestran_menu/menu_description.h"
#include "tools/kestran_menu/menu_file.h"
#include "tools/kestran_menu/wallpaper_file.h"

using namespace kestran;

namespace {

void CheckMessages(const std::string& messages) {
  for (const char c : messages) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) fuzz::Broken("a message holds a control character", byte);
  }
}

// The file that stands for standard output, emptied for each run.
int Report() {
  static const int descriptor =
      open((fuzz::DriveDirectory() / "report.txt").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0 || ftruncate(descriptor, 0) != 0 || lseek(descriptor, 0, SEEK_SET) != 0) {
    fuzz::Broken("no report file", descriptor);
  }
  return descriptor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path& directory = fuzz::DriveDirectory();
  fuzz::WriteDriveFile("FUZZ.MNU", std::span<const std::uint8_t>(data, size));
  fuzz::WriteDriveFile("PAPER.ICN", std::span<const std::uint8_t>(data, size));
  menu::MenuFile file;
  const bool whole = menu::ParseMenuFile(bytes, file).empty() && size <= menu::kLargestMenuFile;

  std::ostringstream messages;
  menu::Console console{messages, Report()};
  const std::string description = (directory / "fuzz.toml").string();
  const int dumped = menu::RunDump({.menu = (directory / "FUZZ.MNU").string(),
                                    .output = description,
                                    .icons = (directory / "icons").string(),
                                    .sheet = (directory / "sheet.png").string()},
                                   console);
  if ((dumped == menu::kDone) != whole) fuzz::Broken("dump's outcome is not the file's", dumped);
  if (whole) {
    menu::MenuFile again;
    menu::Diagnostics diagnostics;
    if (!menu::BuildFromDescription(description, {}, again, diagnostics)) {
      for (const std::string& error : diagnostics.errors) std::fprintf(stderr, "%s\n", error.c_str());
      fuzz::Broken("the description dumped does not build", static_cast<long>(diagnostics.errors.size()));
    }
    if (menu::SerializeMenuFile(again) != bytes) fuzz::Broken("dump and build changed the bytes", static_cast<long>(size));
  }

  const std::string paper = (directory / "PAPER.ICN").string();
  const int told = menu::RunPaperDump({.paper = paper, .icons = (directory / "tiles").string()}, console);
  if ((told == menu::kDone) != whole) fuzz::Broken("paper dump's outcome is not the file's", told);
  CheckMessages(messages.str());
  if (!whole) return 0;
  const std::string report = testing::ReadWholeFile(directory / "report.txt");
  const std::string count = paper + ": " + std::to_string(file.records.size()) + " tile(s); ";
  if (report.rfind(count, 0) != 0) fuzz::Broken("the report miscounts the tiles", static_cast<long>(file.records.size()));
  const std::optional<int> choice = menu::StoredChoice(file);
  const std::string named = choice ? "wallpaper " + std::to_string(*choice) + " fixed" : "no wallpaper fixed";
  if (report.compare(count.size(), named.size(), named) != 0) fuzz::Broken("the report names another choice", choice.value_or(0));
  if (choice && (*choice < 1 || static_cast<std::size_t>(*choice) > file.records.size())) {
    fuzz::Broken("a stored choice beyond the tiles", *choice);
  }
  return 0;
}
