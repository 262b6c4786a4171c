// kestran-menu build on any text: the description is read as the command
// reads it (pictures and sub-menus found in the drive directory, where a
// 32x32 and a wide picture and a sub-menu lie). Whatever the text, the
// outcome and the errors agree, every message names the description and
// shows no control character once escaped, and a file that builds is a menu
// file whose own description builds the same bytes again.
//   build-fuzz/fuzz/menu_build_fuzzer fuzz/corpus/menu_build -max_len=4000
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_rig.h"
#include "tools/kestran_menu/menu_description.h"
#include "tools/kestran_menu/menu_file.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/kestran_menu/terminal_text.h"

using namespace kestran;

namespace {

bool WriteFixtures() {
  const std::filesystem::path& directory = fuzz::DriveDirectory();
  std::vector<std::uint8_t> square(32 * 32);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = static_cast<std::uint8_t>(i % 16);
  menu::WriteIndexedPng((directory / "icon.png").string(), 32, 32, square);
  menu::WriteIndexedPng((directory / "wide.png").string(), 40, 8, std::vector<std::uint8_t>(40 * 8, 5));
  fuzz::WriteDriveFile("TOOLS.MNU", fuzz::NumberedMenuBytes(2));
  return true;
}

void CheckMessage(const std::string& message, const std::string& path) {
  if (message.rfind(path + ":", 0) != 0) {
    std::fprintf(stderr, "%s\n", message.c_str());
    fuzz::Broken("a message does not name the description", static_cast<long>(message.size()));
  }
  for (const char c : menu::ForTerminal(message)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) fuzz::Broken("an escaped message holds a control character", byte);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool fixtures = WriteFixtures();
  (void)fixtures;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path& directory = fuzz::DriveDirectory();
  const std::string path = (directory / "fuzz.toml").string();
  menu::BuildOptions options;
  options.menuDirectory = directory;
  menu::MenuFile file;
  menu::Diagnostics diagnostics;
  const bool built = menu::BuildFromText(text, path, options, file, diagnostics);
  if (built != diagnostics.errors.empty()) fuzz::Broken("the outcome and the errors disagree", built ? 1 : 0);
  for (const std::string& message : diagnostics.errors) CheckMessage(message, path);
  for (const std::string& message : diagnostics.warnings) CheckMessage(message, path);
  if (!built) return 0;

  if (file.records.size() > menu::kMostIcons) fuzz::Broken("more icons than Kestran shows", static_cast<long>(file.records.size()));
  const std::string bytes = menu::SerializeMenuFile(file);
  menu::MenuFile parsed;
  if (!menu::ParseMenuFile(bytes, parsed).empty()) fuzz::Broken("a built file is no menu file", static_cast<long>(bytes.size()));
  // Its description, every picture raw, builds the same bytes.
  const std::string description = menu::DescribeMenu(file, std::vector<std::string>(file.records.size()), "FUZZ.MNU");
  menu::MenuFile again;
  menu::Diagnostics second;
  if (!menu::BuildFromText(description, path, {}, again, second)) {
    for (const std::string& error : second.errors) std::fprintf(stderr, "%s\n", error.c_str());
    fuzz::Broken("the description of a built file does not build", static_cast<long>(second.errors.size()));
  }
  if (menu::SerializeMenuFile(again) != bytes) fuzz::Broken("the description changed the bytes", static_cast<long>(bytes.size()));
  return 0;
}
