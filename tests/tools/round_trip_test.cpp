// dump then build gives back the very bytes of a menu file: for the demo's
// files and for random records of every kind the file can hold, padding,
// odd image headers, codes without a readable form and the spare byte included.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

// Leaves menu.toml, icons and AGAIN.MNU in the directory, overwriting those of an earlier call. A
// failed ASSERT returns from this function only, so a caller with more to do has to check
// HasFailure itself.
void ExpectRoundTrip(const std::filesystem::path& directory, const std::filesystem::path& menu) {
  const ProgramOutcome dumped = RunTool(directory, {"dump", menu.string(), "-o", "menu.toml", "--icons", "icons"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.errors;
  const ProgramOutcome built = RunTool(directory, {"build", "menu.toml", "-o", "AGAIN.MNU"});
  ASSERT_EQ(built.exitCode, 0) << built.errors;
  EXPECT_EQ(ReadBytes(directory / "AGAIN.MNU"), ReadBytes(menu)) << "for " << menu;
}

TEST(RoundTripTest, TheDemoFilesComeBackByteForByte) {
  for (const char* name : {"MAIN.MNU", "TOOLS.MNU", "PAPER.ICN"}) {
    // A new directory for each file, so that no icon left by the one before can stand in for one
    // that dump failed to write.
    TemporaryDirectory directory;
    // The tool changes into the temporary directory before it opens the menu, so the demo
    // directory must be an absolute path.
    const std::filesystem::path menu = std::filesystem::path(KESTRAN_DEMO_DIR) / name;
    ASSERT_TRUE(std::filesystem::exists(menu)) << menu;
    ExpectRoundTrip(directory.Path(), menu);
  }
}

// A text field of random content: mostly readable characters, sometimes any
// byte at all, with padding of blanks, NULs or a mixture.
template <std::size_t N>
std::array<char, N> RandomField(std::mt19937& random) {
  std::array<char, N> field{};
  // N + 1 makes both ends possible: 0 gives a field of padding alone, N a full field with none.
  const std::size_t length = random() % (N + 1);
  // 0 is content of any bytes padded with blanks; the others are readable content padded with NULs
  // (1), blanks (2) or a mixture (3).
  const auto kind = random() % 4;
  for (std::size_t i = 0; i < N; ++i) {
    if (i < length) {
      // random() % 95 is 0 to 94, so readable characters run from 32, the blank, to 126, the
      // tilde.
      field[i] = kind == 0 ? static_cast<char>(random() % 256) : static_cast<char>(32 + random() % 95);
    } else {
      // Drawn for each kind though only 3 uses it, where about one padding byte in three is NUL.
      // Every field thus takes N + 2 numbers whatever its content.
      const auto padding = random() % 3;
      field[i] = kind == 1 ? '\0' : (kind == 3 && padding == 0 ? '\0' : ' ');
    }
  }
  return field;
}

TEST(RoundTripTest, RandomRecordsComeBackByteForByte) {
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing round
  // fails again on the next run. Adding or removing a draw changes all the records after it.
  std::mt19937 random(20261221);
  for (int round = 0; round < 12; ++round) {
    TemporaryDirectory directory;
    std::vector<IconRecord> records(1 + random() % 70);
    for (IconRecord& record : records) {
      for (std::uint8_t& byte : record.image.bytes) byte = static_cast<std::uint8_t>(random());
      // Comes after the random fill, which would overwrite it. About one record in five keeps its
      // random header.
      if (random() % 5 != 0) SetTileHeader(record.image, 32, 32);
      record.label = RandomField<20>(random);
      record.target = RandomField<15>(random);
      record.password = RandomField<4>(random);
    }
    const auto menu = directory.File("RANDOM.MNU");
    WriteMenuFile(menu, records, random() % 2 == 0 ? SpareByte::Yes : SpareByte::No);
    ExpectRoundTrip(directory.Path(), menu);
    // Stops at the first bad round, since ExpectRoundTrip cannot end this test by itself.
    if (HasFailure()) return;
  }
}

TEST(RoundTripTest, AOneByteFileWithNoRecordsComesBack) {
  TemporaryDirectory directory;
  const auto menu = directory.File("EMPTY.MNU");
  // 1 is 0 records of 555 bytes and one byte over, so the file is nothing but a spare byte.
  WriteText(menu, std::string(1, '\x1A'));
  ExpectRoundTrip(directory.Path(), menu);
}

// Commands of any kind, in a terminal and in a directory: dump gives them
// back from the command file, and the second build writes both files again.
TEST(RoundTripTest, TheCommandFileComesBackByteForByte) {
  TemporaryDirectory directory;
  std::vector<std::uint8_t> pixels(32 * 32, 3);
  ASSERT_EQ(menu::WriteIndexedPng(directory.File("icon.png").string(), 32, 32, pixels), "");
  // A raw string, so the \" around the film's name reach the TOML parser as written.
  WriteText(directory.File("first.toml"), R"([[icon]]
icon = "icon.png"
label = "Film"
command = "mpv \"Summer 2024.mkv\""
directory = "~/Films"

[[icon]]
icon = "icon.png"
label = "Top"
command = "top"
terminal = true

[[icon]]
icon = "icon.png"
label = "Date"
command = "date"

[[icon]]
icon = "icon.png"
label = "Kept key"
target = ": K9"
)");
  const ProgramOutcome first = RunTool(directory.Path(), {"build", "first.toml", "-o", "FIRST.MNU"});
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  const ProgramOutcome dumped = RunTool(directory.Path(), {"dump", "FIRST.MNU", "-o", "menu.toml", "--icons", "icons"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.errors;
  const ProgramOutcome again = RunTool(directory.Path(), {"build", "menu.toml", "-o", "AGAIN.MNU"});
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_EQ(ReadBytes(directory.File("AGAIN.MNU")), ReadBytes(directory.File("FIRST.MNU")));
  // The menus have different names, so equal command files also show that the name does not enter
  // into their content.
  EXPECT_EQ(ReadBytes(directory.File("AGAIN.CMD")), ReadBytes(directory.File("FIRST.CMD")));
  const std::vector<std::uint8_t> description = ReadBytes(directory.File("menu.toml"));
  const std::string text(description.begin(), description.end());
  // Equal bytes alone would not tell in what form dump wrote the commands, so the fields
  // themselves are looked for, with quotes escaped again.
  EXPECT_NE(text.find("command = \"mpv \\\"Summer 2024.mkv\\\"\"\ndirectory = \"~/Films\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("command = \"top\"\nterminal = true\n"), std::string::npos) << text;
}

TEST(RoundTripTest, AMissingCommandFileIsWarnedOfAndTheKeysKept) {
  TemporaryDirectory directory;
  std::vector<IconRecord> records(1);
  SetTileHeader(records[0].image, 32, 32);
  // Four characters and 11 blanks fill the 15 bytes of the field; the literal's closing NUL is not
  // copied.
  std::memcpy(records[0].target.data(), ": K1           ", 15);
  const auto menu = directory.File("KEYS.MNU");
  WriteMenuFile(menu, records, SpareByte::No);
  const ProgramOutcome dumped = RunTool(directory.Path(), {"dump", "KEYS.MNU", "-o", "menu.toml", "--icons", "icons"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.errors;
  EXPECT_NE(dumped.errors.find("KEYS.CMD"), std::string::npos) << dumped.errors;
  ExpectRoundTrip(directory.Path(), menu);
  // The keys went back as plain targets, so the build had no commands to write a file for.
  EXPECT_FALSE(std::filesystem::exists(directory.File("AGAIN.CMD")));
}

}  // namespace
}  // namespace kestran::testing
