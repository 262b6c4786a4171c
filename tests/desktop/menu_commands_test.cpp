// A menu's command file as text: the keys a target may hold, the file's
// name beside the menu, and a written file read back to the same entries.
#include "desktop/menu_commands.h"

#include <gtest/gtest.h>

namespace kestran::testing {
namespace {

TEST(CommandKeys, OnlyTheExactFormNamesARecord) {
  struct Case {
    const char* target;
    // No value means the target is an ordinary command, not a key; a number is the record the key
    // stands for.
    std::optional<std::uint32_t> record;
  };
  // The highest record is 32471, so 32472 is refused. Record 0, a leading zero, a trailing blank,
  // a missing blank after the colon and a small k are refused too, so each record has just one
  // spelling.
  for (const Case& key : std::vector<Case>{{": K1", 1u},
                                           {": K32471", 32471u},
                                           {": K32472", std::nullopt},
                                           {": K0", std::nullopt},
                                           {": K07", std::nullopt},
                                           {": K7 ", std::nullopt},
                                           {":K7", std::nullopt},
                                           {": k7", std::nullopt},
                                           {": K", std::nullopt},
                                           {"echo K7", std::nullopt}}) {
    EXPECT_EQ(CommandKeyRecord(key.target), key.record) << key.target;
  }
  EXPECT_EQ(CommandKey(7), ": K7");
}

TEST(CommandKeys, TheFileIsNamedAfterTheMenu) {
  // Only a dot after the last separator starts an extension. In C:\MY.DIR\MAIN the dot belongs to
  // the directory, so .CMD is appended rather than put in place of .DIR\MAIN.
  EXPECT_EQ(CommandFileName("C:\\MENUS\\MAIN.MNU"), "C:\\MENUS\\MAIN.CMD");
  EXPECT_EQ(CommandFileName("C:\\MY.DIR\\MAIN"), "C:\\MY.DIR\\MAIN.CMD");
  EXPECT_EQ(CommandFileName("TOOLS.LST"), "TOOLS.CMD");
  EXPECT_EQ(CommandFileName("demo/main.mnu"), "demo/main.cmd");
}

TEST(CommandFileText, AWrittenFileReadsBackToTheSameEntries) {
  // Each entry stresses one thing: quotes, a blank and a tilde that must come back unexpanded, the
  // terminal flag, and a command of exactly the greatest length at the highest record.
  const std::map<std::uint32_t, MenuCommand> entries = {{2, {"mpv \"Summer 2024.mkv\"", "~/Films", false}},
                                                        {10, {"top", "", true}},
                                                        {32471, {std::string(kLongestMenuCommand, 'x'), "", false}}};
  std::map<std::uint32_t, MenuCommand> read;
  ASSERT_EQ(ParseCommandFile(WriteCommandFile(entries), read), "");
  // The size is asserted before the lookups below because operator[] on a map would quietly insert
  // a default entry for a missing record.
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2].command, "mpv \"Summer 2024.mkv\"");
  EXPECT_EQ(read[2].directory, "~/Films");
  EXPECT_TRUE(read[10].terminal);
  EXPECT_EQ(read[32471].command.size(), kLongestMenuCommand);
}

TEST(CommandFileText, EveryFaultIsNamedWithItsLine) {
  struct Case {
    std::string text;
    const char* told;
  };
  const std::string head = "kestran-commands 1\n";
  // The length limit is tested one character above it: a command of 32769 is refused while the
  // round trip above accepts 32768. A directory without a command is told by its key, K1, and a
  // last line without its newline is refused although its three parts are there.
  for (const Case& bad : std::vector<Case>{
           {"", "the file is empty"},
           {"kestran-commands 2\n", "line 1: not a command file"},
           {head + "K1\tcommand\n", "line 2: not KEY, FIELD and VALUE"},
           {head + "K0\tcommand\tls\n", "line 2: the key is not K"},
           {head + "K1\tcommand\t\n", "line 2: command is empty"},
           {head + "K1\tcommand\t" + std::string(kLongestMenuCommand + 1, 'x') + "\n", "line 2: command is 32769"},
           {head + "K1\tcommand\t\xff\n", "line 2: command is not UTF-8"},
           {head + "K1\tcommand\ta\tb\n", "line 2: command holds a control character"},
           {head + "K1\tterminal\tyes\n", "line 2: terminal is not \"true\""},
           {head + "K1\tcommand\tls\nK1\tcommand\tls\n", "line 3: a second command for K1"},
           {head + "K1\tdirectory\t/tmp\n", "K1 has no command"},
           {head + "K1\tcommand\tls", "line 2: the file ends inside the line"}}) {
    std::map<std::uint32_t, MenuCommand> entries;
    // The expected words are searched for inside the message, so the message may say more than the
    // table does.
    EXPECT_NE(ParseCommandFile(bad.text, entries).find(bad.told), std::string::npos)
        << bad.told << ": " << ParseCommandFile(bad.text, entries);
  }
}

}  // namespace
}  // namespace kestran::testing
