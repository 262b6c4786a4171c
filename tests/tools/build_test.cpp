// kestran-menu build: what a description becomes, and every limit refused
// with a message naming the icon and the field, no output file written.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

// Drives the tool from TOML to menu and back: Build() writes menu.toml, runs the tool in a fresh
// folder and loads OUT.MNU as records, whose fields Text() then cuts out by byte offset. The label
// lies at 516 (two lines of 10), the target at 536 (15) and the password at 551 (4), which ends
// the record at 555. Two parameterised suites reuse that path, one for refused descriptions and
// one for commands that move to OUT.CMD. Exit codes are 0 for success, with or without warnings, 1
// for refused input and 2 for wrong usage.
std::string Text(const IconRecord& record, std::size_t offset, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(&record) + offset, length);
}

// GoogleTest makes a new fixture object for each test, so no test sees another's files.
class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::uint8_t> pixels(32 * 32);
    // 32 is a multiple of 16, so each row repeats the same colours and the pixel at (x, y) is x %
    // 16: (5, 2) is index 69, colour 5.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 16);
    // An empty string means the picture was written; anything else is the error and stops the test
    // here.
    ASSERT_EQ(menu::WriteIndexedPng(directory.File("icon.png").string(), 32, 32, pixels), "");
  }
  // Overwrites menu.toml on every call, so one test can build several times. The records come from
  // whatever OUT.MNU holds afterwards, even a file older than a failed run: look at
  // outcome.exitCode before relying on them.
  std::vector<IconRecord> Build(const std::string& description, ProgramOutcome& outcome) {
    WriteText(directory.File("menu.toml"), description);
    outcome = RunTool(directory.Path(), {"build", "menu.toml", "-o", "OUT.MNU"});
    const std::vector<std::uint8_t> bytes = ReadBytes(directory.File("OUT.MNU"));
    // The division drops an incomplete record at the end. The 12 bytes of "old contents" in the
    // refusal test give no record at all.
    std::vector<IconRecord> records(bytes.size() / IconRecord::kSize);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for a
    // length of zero.
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * IconRecord::kSize);
    return records;
  }
  TemporaryDirectory directory;
};

TEST_F(BuildTest, FieldsArePaddedWithBlanksAndTheLabelWrapsAtABlank) {
  ProgramOutcome outcome;
  const auto records = Build(R"([[icon]]
icon = "icon.png"
label = "Tools sub-menu"
submenu = "TOOLS.MNU"
password = "key"

[[icon]]
icon = "icon.png"
label = "Spreadsheets"
command = "dir"
)", outcome);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  // Guards the indexes that follow.
  ASSERT_EQ(records.size(), 2u);
  // "Tools sub-menu" has 14 characters and breaks at its blank; each half is then padded to 10, so
  // the second line begins at byte 526.
  EXPECT_EQ(Text(records[0], 516, 20), "Tools     sub-menu  ");
  EXPECT_EQ(Text(records[0], 536, 15), "TOOLS.MNU      ");
  // The password keeps its small letters.
  EXPECT_EQ(Text(records[0], 551, 4), "key ");
  // The picture made in SetUp comes back pixel for pixel, so neither palette nor row order was
  // altered on the way.
  EXPECT_EQ(records[0].image.bytes, MakeTile([](int x, int) { return x % 16; }).bytes);
  // No blank to split at: cut after the tenth character, and the user told.
  EXPECT_EQ(Text(records[1], 516, 20), "Spreadsheets        ");
  // A warning only: the exit code above is still 0.
  EXPECT_NE(outcome.errors.find("icon 2"), std::string::npos) << outcome.errors;
  EXPECT_EQ(Text(records[1], 536, 15), "dir            ");
}

TEST_F(BuildTest, TextIsStoredInCodePage437AndNulPaddingCanBeAskedFor) {
  ProgramOutcome outcome;
  // label1 and label2 set the two lines directly, without wrapping. ½ turns into " 1/2 " with a
  // blank on either side, so "Café ½" becomes 4 + 1 + 5 = 10 characters and just fills its line.
  const auto records = Build(R"([[icon]]
icon = "icon.png"
label1 = "Café ½"
label2 = "☺"
command = "ECHO"
padding = "nul"
)", outcome);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  ASSERT_EQ(records.size(), 1u);
  // The desktop's font shows codes up to 127: é and ½ take their plain
  // forms, ☺ is code 1.
  EXPECT_EQ(Text(records[0], 516, 20), std::string("Cafe  1/2 \x01\0\0\0\0\0\0\0\0\0", 20));
  EXPECT_NE(outcome.errors.find("is written as \"Cafe  1/2 \" (é as e, ½ as  1/2 ;"), std::string::npos)
      << outcome.errors;
  // The length is passed because a string made from a plain literal would end at the first NUL.
  EXPECT_EQ(Text(records[0], 536, 15), std::string("ECHO\0\0\0\0\0\0\0\0\0\0\0", 15));
  // A password left out is filled with the padding too.
  EXPECT_EQ(Text(records[0], 551, 4), std::string(4, '\0'));
}

struct Refusal {
  const char* name;
  const char* icon;         // the second icon's fields (the first is fine)
  // Searched for as plain text anywhere in the messages, so it may be a field, a file name or a
  // phrase.
  const char* field;        // what the message must name
};

class RefusalTest : public BuildTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, NamesTheIconAndTheFieldAndWritesNothing) {
  const Refusal& refusal = GetParam();
  // An earlier menu must outlive a refused build; its contents are compared byte for byte below.
  WriteText(directory.File("OUT.MNU"), "old contents");
  ProgramOutcome outcome;
  // The faulty fields go into the second icon, after one without fault, so the number in the
  // message has to be counted and cannot just be 1.
  Build(std::string("[[icon]]\nicon = \"icon.png\"\nlabel = \"Fine\"\ncommand = \"DIR\"\n\n[[icon]]\n") + refusal.icon,
        outcome);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
  EXPECT_NE(outcome.errors.find("icon 2"), std::string::npos) << outcome.errors;
  EXPECT_NE(outcome.errors.find(refusal.field), std::string::npos) << outcome.errors;
  EXPECT_EQ(ReadBytes(directory.File("OUT.MNU")), std::vector<std::uint8_t>({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't',
                                                                            'e', 'n', 't', 's'}));
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches at the start of the name only. The dot that ends each prefix
    // keeps OUT.MNU itself from being counted.
    leftovers += name.rfind("OUT.MNU.", 0) == 0 || name.rfind(".OUT.MNU.", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(leftovers, 0) << "a temporary file was left behind";
}

// Most length cases go one over: 21 characters for a label of 20, 11 for a line of 10, 5 for a
// password of 4. "twenty-one characters" would fit as two lines of ten, yet it is refused, because
// the blank counts towards the 20. A password outside code page 437 is refused, where a label
// would get a plain form. The first member becomes the test's name, so it must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Limits, RefusalTest,
    ::testing::Values(
        Refusal{"LabelTooLong", "icon = \"icon.png\"\nlabel = \"twenty-one characters\"\n", "label"},
        Refusal{"LabelLineTooLong", "icon = \"icon.png\"\nlabel1 = \"eleven char\"\n", "label1"},
        Refusal{"SubmenuWithoutADot", "icon = \"icon.png\"\nsubmenu = \"TOOLS\"\n", "submenu"},
        Refusal{"PasswordTooLong", "icon = \"icon.png\"\npassword = \"abcde\"\n", "password"},
        Refusal{"CharacterOutsideCodePage437", "icon = \"icon.png\"\npassword = \"€\"\n", "code page 437"},
        Refusal{"MissingPicture", "icon = \"nowhere.png\"\n", "nowhere.png"},
        Refusal{"NoPictureAtAll", "label = \"x\"\n", "icon"},
        Refusal{"PictureThatIsNoPng", "icon = \"menu.toml\"\n", "icon"},
        Refusal{"UnknownField", "icon = \"icon.png\"\nlable = \"x\"\n", "lable"},
        Refusal{"TwoTargets", "icon = \"icon.png\"\ncommand = \"A\"\nsubmenu = \"B.MNU\"\n", "target"},
        Refusal{"RawFieldOfTheWrongLength", "icon = \"icon.png\"\npassword_raw = \"20\"\n", "password_raw"},
        Refusal{"TerminalWithoutACommand", "icon = \"icon.png\"\nsubmenu = \"B.MNU\"\nterminal = true\n", "terminal"},
        Refusal{"TerminalThatIsNoTruthValue", "icon = \"icon.png\"\ncommand = \"top\"\nterminal = \"yes\"\n", "terminal"},
        Refusal{"ControlInACommand", "icon = \"icon.png\"\ncommand = \"echo a\\nrm b\"\n", "control"},
        Refusal{"EmptyDirectory", "icon = \"icon.png\"\ncommand = \"ls\"\ndirectory = \"\"\n", "directory"}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// What the target cannot hold goes to OUT.CMD beside the menu; the target
// holds the key of its record (the second icon here: ": K2").
struct SideCommand {
  const char* name;
  // A std::string, unlike the name, because one case is put together from kThousand.
  std::string fields;      // the second icon's command fields, TOML
  // One line per field, with tabs between key, field name and value.
  std::string fileLines;   // what OUT.CMD then holds after its first line
};

class CommandFileTest : public BuildTest, public ::testing::WithParamInterface<SideCommand> {};

TEST_P(CommandFileTest, TheTargetHoldsTheKeyAndTheFileTheCommand) {
  const SideCommand& side = GetParam();
  ProgramOutcome outcome;
  // The first icon's command is short and plain, which shows that a record needing no help keeps
  // its target while its neighbour moves to the file.
  const auto records = Build("[[icon]]\nicon = \"icon.png\"\ncommand = \"DIR\"\n\n[[icon]]\nicon = \"icon.png\"\n" +
                                 side.fields,
                             outcome);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Text(records[0], 536, 15), "DIR            ");
  // The key is ": K" and the record's number counted from 1, padded like any target.
  EXPECT_EQ(Text(records[1], 536, 15), ": K2           ");
  const std::vector<std::uint8_t> file = ReadBytes(directory.File("OUT.CMD"));
  EXPECT_EQ(std::string(file.begin(), file.end()), "kestran-commands 1\n" + side.fileLines);
}

// 5 + 995 characters, exactly a thousand.
const std::string kThousand = "echo " + std::string(995, 'x');

// Length is only one reason to leave the target: "chromium --kiosk" has 16 characters for 15
// bytes. "mpv film.mkv" would fit, but a dot is what marks a sub-menu's name. The blank after "ls"
// would be lost among the padding, and ": K9" would be taken for a key. "top" and "ls" are short
// enough, but terminal and directory have no room in the record, so the command goes along with
// them.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandFileTest,
    ::testing::Values(
        SideCommand{"SixteenCharacters", "command = \"chromium --kiosk\"\n", "K2\tcommand\tchromium --kiosk\n"},
        SideCommand{"Quotes", "command = 'xmessage \"Hello world\"'\n", "K2\tcommand\txmessage \"Hello world\"\n"},
        SideCommand{"ADot", "command = \"mpv film.mkv\"\n", "K2\tcommand\tmpv film.mkv\n"},
        SideCommand{"DollarAndSemicolon", "command = \"echo $HOME; ls -l\"\n", "K2\tcommand\techo $HOME; ls -l\n"},
        SideCommand{"Utf8BeyondCodePage437", "command = \"echo 日本\"\n", "K2\tcommand\techo 日本\n"},
        SideCommand{"AThousandCharacters", "command = \"" + kThousand + "\"\n", "K2\tcommand\t" + kThousand + "\n"},
        SideCommand{"ABlankAtTheEnd", "command = \"ls \"\n", "K2\tcommand\tls \n"},
        SideCommand{"AKeyAsACommand", "command = \": K9\"\n", "K2\tcommand\t: K9\n"},
        SideCommand{"ShortInATerminal", "command = \"top\"\nterminal = true\n", "K2\tcommand\ttop\nK2\tterminal\ttrue\n"},
        SideCommand{"ShortInADirectory", "command = \"ls\"\ndirectory = \"~/Films\"\n",
                    "K2\tcommand\tls\nK2\tdirectory\t~/Films\n"}),
    [](const ::testing::TestParamInfo<SideCommand>& param) { return std::string(param.param.name); });

TEST_F(BuildTest, LabelsTakeThePlainFormOfWhatTheDesktopCannotShow) {
  struct Case {
    const char* label;
    // Both lines with their padding. "Ærø Ñandú" grows by one letter, as Æ becomes AE, and with 10
    // characters still fits the first line; "Cafe Strasse" with 12 has to break.
    const char* stored;  // 20 characters
  };
  for (const Case& label : std::vector<Case>{{"Café Straße", "Cafe      Strasse   "},
                                             {"Ærø Ñandú", "AEro Nandu          "},
                                             {"日本", "??                  "},
                                             {"Plain", "Plain               "}}) {
    SCOPED_TRACE(label.label);
    ProgramOutcome outcome;
    const auto records =
        Build(std::string("[[icon]]\nicon = \"icon.png\"\nlabel = \"") + label.label + "\"\ncommand = \"ls\"\n", outcome);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(Text(records[0], 516, 20), label.stored);
    // Compares two truth values: the warning must be absent for "Plain" and present for the other
    // three.
    EXPECT_EQ(outcome.errors.find("is written as") == std::string::npos, std::string(label.label) == "Plain")
        << outcome.errors;
  }
  // label_raw keeps any code, and dump gives such a label back raw.
  ProgramOutcome outcome;
  // Twenty bytes as hex digits. The fourth, 82, lies beyond 127, the last code the desktop's font
  // shows, and a plain label would have had it replaced.
  Build("[[icon]]\nicon = \"icon.png\"\nlabel_raw = \"4361668220202020202020202020202020202020\"\n"
        "command = \"ls\"\n", outcome);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  // Written under a new name, so the text found below can only come from the dump.
  const ProgramOutcome dumped = RunTool(directory.Path(), {"dump", "OUT.MNU", "-o", "again.toml"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.errors;
  EXPECT_NE(ReadWholeFile(directory.File("again.toml")).find("label_raw = \"43616682"), std::string::npos);
}

TEST_F(BuildTest, MenusWithoutSuchCommandsGetNoCommandFile) {
  ProgramOutcome outcome;
  // Exactly 15 characters, the longest command a target holds, and terminal = false counts as
  // nothing extra to keep.
  Build("[[icon]]\nicon = \"icon.png\"\ncommand = \"fifteen-letters\"\nterminal = false\n", outcome);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_FALSE(std::filesystem::exists(directory.File("OUT.CMD")));
}

TEST_F(BuildTest, ACommandFileNeedsAMenuFileBesideIt) {
  // The dot in the command is what makes a command file necessary.
  WriteText(directory.File("menu.toml"), "[[icon]]\nicon = \"icon.png\"\ncommand = \"mpv a.mkv\"\n");
  const ProgramOutcome piped = RunTool(directory.Path(), {"build", "menu.toml", "-o", "/dev/null"});
  EXPECT_EQ(piped.exitCode, 1);
  EXPECT_NE(piped.errors.find("command file"), std::string::npos) << piped.errors;
  // The menu would take the very name its command file needs.
  const ProgramOutcome itself = RunTool(directory.Path(), {"build", "menu.toml", "-o", "MENU.CMD"});
  EXPECT_EQ(itself.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(directory.File("MENU.CMD")));
}

TEST_F(BuildTest, ACommandLongerThanTheFileKeepsIsRefused) {
  ProgramOutcome outcome;
  // One character over the limit of 32,768.
  Build("[[icon]]\nicon = \"icon.png\"\ncommand = \"" + std::string(32769, 'x') + "\"\n", outcome);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errors.find("at most 32768"), std::string::npos);
}

TEST_F(BuildTest, AProgramNotOnPathIsWarnedOf) {
  ProgramOutcome outcome;
  // The second command holds a dot and quotes, but only its first word, sh, is looked up on PATH.
  // The missing program brings a warning and does not stop the build.
  Build("[[icon]]\nicon = \"icon.png\"\ncommand = \"no-such-program-here --x\"\n\n"
        "[[icon]]\nicon = \"icon.png\"\ncommand = \"sh -c 'echo a.b'\"\n",
        outcome);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("icon 1, command: the program \"no-such-program-here\" is not on PATH"),
            std::string::npos)
      << outcome.errors;
  EXPECT_EQ(outcome.errors.find("icon 2, command"), std::string::npos) << outcome.errors;
}

TEST_F(BuildTest, ADescriptionWithoutIconsIsRefused) {
  ProgramOutcome outcome;
  // The file is valid TOML with a comment and no icon in it, so the refusal is about the missing
  // icons and not the syntax.
  Build("# nothing\n", outcome);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(directory.File("OUT.MNU")));
}

TEST_F(BuildTest, BadTomlNamesTheLineInAPlainSentence) {
  struct Case {
    // Two sound lines come before it, hence the 3 in the messages below.
    const char* line;  // the third line
    const char* told;
  };
  for (const Case& bad : std::vector<Case>{
           {"label = \"unterminated", "menu.toml:3: a text in double quotes must end on its line"},
           {"label \"Tools\"", "menu.toml:3: a field's name and its value need an \"=\""},
           {"label = Tools", "menu.toml:3: the value is none TOML knows"},
           {"[[icon]", "menu.toml:3: a table's name needs its brackets closed"},
           {"icon = \"again.png\"", "menu.toml:3: 'icon' is given a second time"},
           {"command = \"a\" \"b\"", "menu.toml:3: only a comment (# ...) may follow a value"}}) {
    // Adds the faulty line to a failure's message, as six cases share the same checks.
    SCOPED_TRACE(bad.line);
    ProgramOutcome outcome;
    Build(std::string("[[icon]]\nicon = \"icon.png\"\n") + bad.line + "\n", outcome);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find(bad.told), std::string::npos) << outcome.errors;
    // The parser's own wording must not reach the user beside the plain sentence.
    EXPECT_EQ(outcome.errors.find("Error while parsing"), std::string::npos) << outcome.errors;
  }
}

TEST_F(BuildTest, UsageErrorsExitWithTwoAndHelpWithZero) {
  EXPECT_EQ(RunTool(directory.Path(), {}).exitCode, 2);
  EXPECT_EQ(RunTool(directory.Path(), {"build", "menu.toml"}).exitCode, 2);  // no -o
  EXPECT_EQ(RunTool(directory.Path(), {"frobnicate"}).exitCode, 2);
  // The option is known but its value is not, and that counts as wrong usage too.
  EXPECT_EQ(RunTool(directory.Path(), {"build", "x.toml", "-o", "X", "--dither", "sometimes"}).exitCode, 2);
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--help"}, {"build", "--help"}, {"dump", "--help"}, {"paper", "build", "--help"}, {"paper", "dump", "--help"}}) {
    const ProgramOutcome help = RunTool(directory.Path(), words);
    EXPECT_EQ(help.exitCode, 0) << words.front();
    // Help goes to standard output, not to the error stream.
    EXPECT_NE(help.output.find("Usage"), std::string::npos) << help.output;
  }
}

TEST_F(BuildTest, DumpWritesReadableFieldsWhereTheFileAllows) {
  TemporaryDirectory other;
  // The five blanks fill the first line up to ten, so that "sub-menu" starts the second.
  const IconRecord record = MakeRecord(NumberedImage(3), {"Tools     sub-menu", "TOOLS.MNU", "KEY"});
  WriteMenuFile(directory.File("IN.MNU"), std::vector<IconRecord>{record});
  // Without -o the description goes to standard output, where the checks look for it.
  const ProgramOutcome dumped = RunTool(directory.Path(), {"dump", "IN.MNU", "--sheet", "sheet.png"});
  ASSERT_EQ(dumped.exitCode, 0) << dumped.errors;
  for (const char* line : {"icon = \"IN-icons/001.png\"", "label1 = \"Tools\"", "label2 = \"sub-menu\"",
                           "submenu = \"TOOLS.MNU\"", "password = \"KEY\""}) {
    EXPECT_NE(dumped.output.find(line), std::string::npos) << line << " in\n" << dumped.output;
  }
  // Raw fields are for bytes that text cannot give back, and this record has none.
  EXPECT_EQ(dumped.output.find("_raw"), std::string::npos) << dumped.output;
  // The sheet lays page 1 out as the desktop does: slot 4's picture at (24, 28).
  menu::RgbPicture sheet;
  ASSERT_EQ(menu::ReadPng(directory.File("sheet.png").string(), sheet), "");
  // The offsets below are worked out with this width, so a different one must end the test here.
  ASSERT_EQ(sheet.width, 640);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {31, 0}, {5, 17}, {31, 31}}) {
    // Row times width plus column, from the picture's corner at (24, 28): the point (5, 17) is 45
    // * 640 + 29 = 28,829. The sheet holds RGB, so the expected colour number goes through the
    // palette first.
    EXPECT_EQ(sheet.pixels[static_cast<std::size_t>((28 + y) * 640 + 24 + x)],
              menu::kPalette[static_cast<std::size_t>(NumberedPixel(3, x, y))])
        << x << "," << y;
  }
}

TEST_F(BuildTest, DumpRefusesAFileThatIsNoMenu) {
  // 557 is two bytes more than one record of 555, so the size alone shows that this is no menu.
  WriteText(directory.File("BAD.MNU"), std::string(557, 'x'));
  const ProgramOutcome outcome = RunTool(directory.Path(), {"dump", "BAD.MNU", "-o", "bad.toml"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.errors.find("555"), std::string::npos) << outcome.errors;
  // The refusal comes before any output file is made.
  EXPECT_FALSE(std::filesystem::exists(directory.File("bad.toml")));
}

}  // namespace
}  // namespace kestran::testing
