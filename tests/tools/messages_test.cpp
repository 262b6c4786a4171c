// kestran-menu's messages: each names the line of the description it is
// about, says what failed and why (the system's reason where there is
// one), and shows what files and descriptions hold without letting a
// control character reach the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/kestran_menu/terminal_text.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

namespace fs = std::filesystem;

// Whether the text holds a byte a terminal would obey: C0 but the line
// ends, DEL, or C1 in UTF-8.
bool HoldsControls(const std::string& text) {
  // Bytes are taken as unsigned because a plain char may be signed: 0x9B would then be negative
  // and count as below 0x20.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    // U+0080 to U+009F are written in UTF-8 as C2 followed by 80 to 9F, so C2 9B is reported while
    // C2 A0, the no-break space, is not. The size test keeps a C2 at the very end from being
    // paired with a byte past the text.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

// googletest makes a new fixture object for each test, so each one starts with a directory of its
// own holding just the two pictures.
class MessagesTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so a picture that could not be written
  // is not mistaken for a wrong message.
  void SetUp() override {
    // One byte per pixel: 32 x 32 = 1024 here and 64 x 64 = 4096 below. The call returns its error
    // as text, so an empty string means success.
    ASSERT_EQ(menu::WriteIndexedPng(directory.File("icon.png").string(), 32, 32, std::vector<std::uint8_t>(1024, 2)), "");
    // Twice the icon size each way, which is what draws the scaling warning in
    // ScaledPictureWarning.
    ASSERT_EQ(menu::WriteIndexedPng(directory.File("big.png").string(), 64, 64, std::vector<std::uint8_t>(4096, 2)), "");
  }
  TemporaryDirectory directory;
};

// --- Lines ------------------------------------------------------------------------

struct LineCase {
  // Becomes the last part of the test's name, so it must be unique in its list and hold only
  // letters, digits and underscores.
  const char* name;
  const char* description;
  // 1 where the message refuses the description, 0 where it is a warning and the menu is written
  // all the same.
  int exitCode;
  // Looked for as a part of the errors, so a row may stop early: Syntax gives just "menu.toml:3: "
  // and leaves the parser's own words open.
  const char* message;  // the whole message after "kestran-menu: " (and "warning: ")
};

// googletest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class LineTest : public MessagesTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, EveryMessageAboutTheDescriptionNamesItsLine) {
  const LineCase& c = GetParam();
  WriteText(directory.File("menu.toml"), c.description);
  // The tool runs inside the directory and is given relative names, which is why the expected
  // messages say "menu.toml:4:" with no path before it.
  const ProgramOutcome outcome = RunTool(directory.Path(), {"build", "menu.toml", "-o", "OUT.MNU"});
  EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
  EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
  // Every other line too: only the summary names no line.
  std::istringstream lines(outcome.errors);
  // The search above is content with one right message; this loop also fails on an additional one
  // that gives no line.
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match only at the start of the line, so a summary's words further
    // along do not excuse it.
    if (line.rfind("kestran-menu: nothing written", 0) == 0 || line.rfind("kestran-menu: wrote", 0) == 0) continue;
    const std::size_t at = line.find("menu.toml:");
    // "menu.toml:" is 10 characters long, so at + 10 is the first character of the line number. In
    // "kestran-menu: menu.toml:4: ..." at is 14 and line[24] is '4'. The npos test comes first,
    // since the index means nothing without a match; a line that ends at the colon yields NUL,
    // which is no digit.
    EXPECT_TRUE(at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[at + 10])))
        << "no line named: " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, LineTest,
    ::testing::Values(
        LineCase{"UnknownField", "[[icon]]\nicon = \"icon.png\"\nlabel = \"Files\"\ncomand = \"DIR\"\n", 1,
                 "menu.toml:4: icon 1 (\"Files\"), comand: unknown field; did you mean \"command\"?"},
        LineCase{"SwappedLetters", "[[icon]]\nicon = \"icon.png\"\nlable = \"Files\"\ncommand = \"DIR\"\n", 1,
                 "menu.toml:3: icon 1, lable: unknown field; did you mean \"label\"?"},
        LineCase{"FieldOfTheSecondIcon",
                 "[[icon]]\nicon = \"icon.png\"\nlabel = \"Fine\"\ncommand = \"DIR\"\n\n[[icon]]\nicon = \"icon.png\"\n"
                 "password = \"abcde\"\ncommand = \"X\"\n",
                 1, "menu.toml:8: icon 2, password: \"abcde\" is 5 characters long; at most 4 fit"},
        LineCase{"LabelTooLong", "[[icon]]\nicon = \"icon.png\"\n\nlabel = \"twenty-one characters\"\ncommand = \"X\"\n", 1,
                 "menu.toml:4: icon 1 (\"twenty-one characters\"), label: "},
        LineCase{"NotAText", "[[icon]]\nicon = \"icon.png\"\nlabel = 5\ncommand = \"X\"\n", 1,
                 "menu.toml:3: icon 1, label: must be a text in double quotes"},
        LineCase{"NoPictureNamesTheIconsLine", "# a comment\n\n[[icon]]\nlabel = \"x\"\ncommand = \"X\"\n", 1,
                 "menu.toml:3: icon 1 (\"x\"), icon: give one picture"},
        LineCase{"MissingPicture", "[[icon]]\nlabel = \"x\"\nicon = \"nowhere.png\"\ncommand = \"X\"\n", 1,
                 "menu.toml:3: icon 1 (\"x\"), icon: nowhere.png: No such file or directory"},
        // The system would read the name up to the NUL: icon.png, which is not what was named.
        LineCase{"NulInAPictureName", "[[icon]]\nicon = \"icon.png\\u0000x\"\ncommand = \"X\"\n", 1,
                 "menu.toml:2: icon 1, icon: \"icon.png\\x00x\" holds a NUL character, which no file name can"},
        LineCase{"UnknownSetting", "spare_bite = 3\n[[icon]]\nicon = \"icon.png\"\ncommand = \"X\"\n", 1,
                 "menu.toml:1: unknown setting \"spare_bite\" (a menu is a list of [[icon]] tables); did you mean "
                 "\"spare_byte\"?"},
        LineCase{"SpareByteOutOfRange", "\nspare_byte = 300\n[[icon]]\nicon = \"icon.png\"\ncommand = \"X\"\n", 1,
                 "menu.toml:2: spare_byte must be a number from 0 to 255"},
        LineCase{"Syntax", "[[icon]]\nicon = \"icon.png\"\nlabel = \"unterminated\n", 1, "menu.toml:3: "},
        LineCase{"ScaledPictureWarning", "[[icon]]\nlabel = \"Big\"\nicon = \"big.png\"\ncommand = \"X\"\n", 0,
                 "warning: menu.toml:3: icon 1 (\"Big\"), icon: big.png is not 32x32 pixels; scaled to 32x32"},
        LineCase{"CutLabelWarning", "[[icon]]\nicon = \"icon.png\"\nlabel = \"Spreadsheets\"\ncommand = \"X\"\n", 0,
                 "warning: menu.toml:3: icon 1 (\"Spreadsheets\"), label: \"Spreadsheets\" has no blank"},
        LineCase{"NoTargetWarning", "\n[[icon]]\nicon = \"icon.png\"\n", 0,
                 "warning: menu.toml:2: icon 1, target: none given"},
        LineCase{"LongCommandWarning", "[[icon]]\nicon = \"icon.png\"\n\n\ncommand = \"fifteen-letters\"\n", 0,
                 "warning: menu.toml:5: icon 1, command: is 15 characters long"}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

// --- Reasons ------------------------------------------------------------------------

struct ReasonCase {
  const char* name;
  // The arguments after the program's name. File names in them are relative to the test's
  // directory, where the test body lays out the files.
  std::vector<std::string> words;
  const char* message;    // in standard error
  // Must not occur in the errors. MissingMenu forbids "cannot open it" directly followed by a line
  // end, so the message passes only if a reason comes after those words.
  const char* notMeant;   // what was said before and said too little
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

class ReasonTest : public MessagesTest, public ::testing::WithParamInterface<ReasonCase> {};

// The files for all the cases are laid out each time, and the row's words pick the ones that
// matter.
TEST_P(ReasonTest, SaysWhatFailedAndWhy) {
  const ReasonCase& c = GetParam();
  // A PNG cut short after its header, and a directory with a file in it.
  std::string png = ReadWholeFile(directory.File("icon.png"));
  // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together. Cutting
  // at 40 keeps the size readable and breaks off inside the next chunk, so the failure comes while
  // reading on and not at the header.
  WriteText(directory.File("cut.png"), png.substr(0, 40));
  // Has to exist before the next line, as opening a file for writing does not create its
  // directory.
  fs::create_directory(directory.File("adir"));
  WriteText(directory.File("adir") / "file", "x");
  WriteText(directory.File("dot.toml"), "[[icon]]\nicon = \".\"\ncommand = \"X\"\n");
  WriteText(directory.File("cut.toml"), "[[icon]]\nicon = \"cut.png\"\ncommand = \"X\"\n");
  WriteText(directory.File("menu.toml"), "[[icon]]\nicon = \"icon.png\"\ncommand = \"X\"\n");
  // 557 is one record of 555 bytes and 2 bytes over.
  WriteText(directory.File("ODD.ICN"), std::string(557, ' '));
  WriteNumberedMenu(directory.File("MAIN.MNU"), 2);
  const ProgramOutcome outcome = RunTool(directory.Path(), c.words);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
  EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
  EXPECT_EQ(outcome.errors.find(c.notMeant), std::string::npos) << outcome.errors;
}

// MissingDescription forbids "nothere.toml:0:" because a file that could not be opened has no line
// to name.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReasonTest,
    ::testing::Values(
        ReasonCase{"MissingDescription", {"build", "nothere.toml", "-o", "X.MNU"},
                   "nothere.toml: cannot open it: No such file or directory", "nothere.toml:0:"},
        ReasonCase{"PictureThatIsADirectory", {"build", "dot.toml", "-o", "X.MNU"}, "icon: .: is a directory",
                   "Read Error"},
        ReasonCase{"PictureCutShort", {"build", "cut.toml", "-o", "X.MNU"}, "icon: cut.png: the file ends too soon",
                   "Read Error"},
        ReasonCase{"MissingMenu", {"dump", "nothere.MNU"}, "nothere.MNU: cannot open it: No such file or directory",
                   "cannot open it\n"},
        ReasonCase{"OutputThatIsADirectory", {"build", "menu.toml", "-o", "adir/"}, "adir/: is a directory",
                   "Directory not empty"},
        ReasonCase{"DumpOfADirectory", {"dump", "adir"}, "adir: is a directory", "empty"},
        ReasonCase{"WallpaperOfNoWholeRecords", {"paper", "dump", "ODD.ICN"},
                   "ODD.ICN: not a wallpaper file: 557 bytes is no whole number of 555-byte records", "not a menu file"}),
    [](const ::testing::TestParamInfo<ReasonCase>& param) { return std::string(param.param.name); });

// --- Control characters ----------------------------------------------------------------

TEST_F(MessagesTest, ControlCharactersInALabelAreShownEscaped) {
  // ESC and BEL (which code page 437 lacks as such), CSI as C1, and a
  // right-to-left override.
  WriteText(directory.File("menu.toml"),
            "[[icon]]\nicon = \"icon.png\"\nlabel = \"a\\u001b[31mb\\u0007\\u009b2J\\u202e\"\ncommand = \"X\"\n");
  const ProgramOutcome outcome = RunTool(directory.Path(), {"build", "menu.toml", "-o", "OUT.MNU"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_FALSE(HoldsControls(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("(\"a\\x1b[31mb\\x07\\u009b2J\\u202e\")"), std::string::npos) << outcome.errors;
}

TEST_F(MessagesTest, ControlCharactersInFileNamesAreShownEscapedOnBothOutputs) {
  const std::string paper = "p\x1b[2J\x07.ICN";
  // The last argument is the file's four-character field for the fixed wallpaper, padded with
  // blanks; "2   " is reported as "wallpaper 2 fixed".
  WriteWallpaperFile(directory.File(paper), 2, "2   ");
  // Both the paper's name and the directory for the tiles carry controls, since the report on
  // standard output repeats both.
  const ProgramOutcome dumped = RunTool(directory.Path(), {"paper", "dump", paper, "--icons", "t\x1b]0;x\x07"});
  EXPECT_EQ(dumped.exitCode, 0) << dumped.errors;
  EXPECT_FALSE(HoldsControls(dumped.output)) << dumped.output;
  EXPECT_NE(dumped.output.find("p\\x1b[2J\\x07.ICN: 2 tile(s); wallpaper 2 fixed"), std::string::npos) << dumped.output;
  EXPECT_NE(dumped.output.find("tiles written to t\\x1b]0;x\\x07;"), std::string::npos) << dumped.output;

  // 9B and FF stand alone here and are not valid UTF-8. HoldsControls knows C1 only after a C2, so
  // the exact text below is what covers these two bytes.
  const ProgramOutcome missing = RunTool(directory.Path(), {"dump", "x\x1b[2J\x9b\xff.MNU"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(HoldsControls(missing.errors)) << missing.errors;
  EXPECT_NE(missing.errors.find("x\\x1b[2J\\x9b\\xff.MNU: cannot open it"), std::string::npos) << missing.errors;
}

TEST_F(MessagesTest, AFileNameWithALineEndStillGivesADescriptionThatBuilds) {
  // The name goes into the description's comments, where a raw line end
  // would end the comment and break the TOML.
  const std::string menu = "a\nb.MNU";
  WriteNumberedMenu(directory.File(menu), 2);
  const ProgramOutcome dumped = RunTool(directory.Path(), {"dump", menu, "-o", "menu.toml", "--icons", "icons"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.errors;
  // The result 0 means the file starts with this text, with the line end shown as the four
  // characters \x0a.
  EXPECT_EQ(ReadWholeFile(directory.File("menu.toml")).rfind("# The icons of a\\x0ab.MNU, ", 0), 0u);
  const ProgramOutcome built = RunTool(directory.Path(), {"build", "menu.toml", "-o", "AGAIN.MNU"});
  ASSERT_EQ(built.exitCode, 0) << built.errors;
  // Building at all shows that the comment stayed on one line; equal bytes show that the icons
  // came through as well.
  EXPECT_EQ(ReadBytes(directory.File("AGAIN.MNU")), ReadBytes(directory.File(menu)));
}

TEST_F(MessagesTest, ControlCharactersInTheCommandLineAreShownEscaped) {
  // No menu.toml exists in this test. Exit code 2 therefore shows that the surplus word was
  // refused before the description was opened, which would have ended with 1.
  const ProgramOutcome outcome = RunTool(directory.Path(), {"build", "menu.toml", "-o", "X.MNU", "\x1b]0;owned\x07"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_FALSE(HoldsControls(outcome.errors)) << outcome.errors;
  EXPECT_NE(outcome.errors.find("\\x1b]0;owned\\x07"), std::string::npos) << outcome.errors;
}

TEST(TerminalTextTest, ControlsReorderingMarksAndStrayBytesBecomeEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text, C:\\MENUS\\MAIN.MNU", "plain text, C:\\MENUS\\MAIN.MNU"},
      {"a\x1b[31mb", "a\\x1b[31mb"},
      {std::string("nul\0!", 5), "nul\\x00!"},
      {"tab\tline\nend\r", "tab\\x09line\\x0aend\\x0d"},
      {"\x7f", "\\x7f"},
      {"Caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x99\x82", "Caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x99\x82"},
      {"\xc2\x85\xc2\x9b", "\\u0085\\u009b"},
      {"\xc2\xa0", "\xc2\xa0"},                         // no-break space: printable
      {"\xe2\x80\xae\xe2\x81\xa6\xe2\x80\xa8", "\\u202e\\u2066\\u2028"},
      {"\xff\x9b", "\\xff\\x9b"},                       // bytes that are no UTF-8
      {"\xc3", "\\xc3"},                                // a sequence cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                       // an overlong "/"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},              // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},     // beyond U+10FFFF
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(menu::ForTerminal(text), shown) << shown;
}

}  // namespace
}  // namespace kestran::testing
