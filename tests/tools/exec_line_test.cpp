// Desktop entries' Exec lines: the field codes and the quoting of the
// Desktop Entry rules, and the command for /bin/sh -c that runs exactly the
// arguments the line means.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/kestran_menu/exec_line.h"

namespace kestran::testing {
namespace {

using Words = std::vector<std::string>;

// These are the values the field codes expand to: %i uses the first, %c the second and %k the
// third. The blank in "Text Editor" lets the %c case show that an expanded value stays one
// argument and is not split again.
const menu::ExecFields kFields{"accessories-editor", "Text Editor", "/usr/share/applications/editor.desktop"};

struct ExecCase {
  const char* exec;
  Words words;
};

class ExecLineTest : public ::testing::TestWithParam<ExecCase> {};

// The arguments /bin/sh gives a program for `command`, one a line
// (printf's %s\n over "$@").
Words ArgumentsThroughShell(const std::string& command) {
  // The command's words become the shell's positional parameters, so nothing in it is run as a
  // program. Quoting "$@" keeps blanks and empty words intact. Each argument ends with the byte
  // 036 (octal), so one that holds a newline still comes back whole.
  const std::string script = "set -- " + command + "; for a in \"$@\"; do printf '%s\\036' \"$a\"; done";
  // Two shells read this text: the one popen starts and the /bin/sh it runs. This layer of quoting
  // is used up by the first, so the second sees the script unchanged.
  const std::string quoted = menu::ShellQuote(script);
  FILE* pipe = popen(("/bin/sh -c " + quoted).c_str(), "r");
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  pclose(pipe);
  Words words;
  std::string word;
  for (const char c : output) {
    // A word is stored when its end byte arrives, even if nothing came before it. The output for
    // app and '' is "app", 036, 036, which gives "app" and an empty word.
    if (c == '\036') {
      words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

TEST_P(ExecLineTest, GivesTheArgumentsAndTheShellRunsExactlyThem) {
  std::string problem;
  const auto words = menu::ParseExec(GetParam().exec, kFields, problem);
  // This must stop the test on failure, because the lines below dereference words.
  ASSERT_TRUE(words) << problem;
  EXPECT_EQ(*words, GetParam().words);
  // "set --" before the command shows what the shell would have run: the
  // same words, no matter their characters.
  const std::string command = menu::ShellCommand(*words);
  EXPECT_EQ(ArgumentsThroughShell(command), *words) << command;
}

// A file or URL code expands to nothing: alone it drops its argument, so "app %f %u" leaves just
// "app", but inside a word the rest stays, as in "--open=". %i gives two arguments. Unquoted $y, ~
// and ; are plain text here, which the shell round trip then has to preserve.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExecLineTest,
    ::testing::Values(
        ExecCase{"gedit", {"gedit"}},
        ExecCase{"gedit %U", {"gedit"}},
        ExecCase{"vlc --started-from-file %F", {"vlc", "--started-from-file"}},
        ExecCase{"app %f %u", {"app"}},
        ExecCase{"app --open=%u", {"app", "--open="}},
        ExecCase{"app %i", {"app", "--icon", "accessories-editor"}},
        ExecCase{"app --name %c", {"app", "--name", "Text Editor"}},
        ExecCase{"app %k", {"app", "/usr/share/applications/editor.desktop"}},
        ExecCase{"printf 100%%", {"printf", "100%"}},
        ExecCase{"app %d %D %n %N %v %m x", {"app", "x"}},
        ExecCase{R"(sh -c "echo \"hi\" \$HOME \`id\` \\ done")", {"sh", "-c", R"(echo "hi" $HOME `id` \ done)"}},
        ExecCase{R"("/opt/My App/run" --flag)", {"/opt/My App/run", "--flag"}},
        ExecCase{R"(sh -c "date +%%H; ls *.txt | wc -l > out")", {"sh", "-c", "date +%H; ls *.txt | wc -l > out"}},
        ExecCase{"env LANG=C app", {"env", "LANG=C", "app"}},
        ExecCase{"app it's ~/x $y ;", {"app", "it's", "~/x", "$y", ";"}},
        ExecCase{"app  \t two   blanks", {"app", "two", "blanks"}},
        ExecCase{"app \"\" empty", {"app", "", "empty"}},
        ExecCase{"café --ünïcode ☺", {"café", "--ünïcode", "☺"}}));

struct RefusedCase {
  const char* exec;
  // A part of the expected message, which may stand anywhere in it.
  const char* problem;
};

class RefusedExecTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedExecTest, IsRefusedWithTheReason) {
  std::string problem;
  EXPECT_FALSE(menu::ParseExec(GetParam().exec, kFields, problem));
  EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
}

// "%U" is refused like the empty line, since it expands to no argument at all. Quotes must enclose
// a whole argument, so text touching either side of them is an error.
INSTANTIATE_TEST_SUITE_P(Lines, RefusedExecTest,
                         ::testing::Values(RefusedCase{"", "names no program"},
                                           RefusedCase{"%U", "names no program"},
                                           RefusedCase{"app \"open", "not closed"},
                                           RefusedCase{"app \"a\"b", "whole argument"},
                                           RefusedCase{"app a\"b\"", "whole argument"},
                                           RefusedCase{R"(app "\n")", "backslash"},
                                           RefusedCase{R"(app a\ b)", "backslash outside quotes"},
                                           RefusedCase{"app %x", "unknown field code %x"},
                                           RefusedCase{"app 50%", "lone %"},
                                           RefusedCase{"app --icon=%i", "%i must stand alone"}));

TEST(ShellCommandTest, QuotesWhatTheShellWouldReadAndLeavesPlainWordsPlain) {
  EXPECT_EQ(menu::ShellCommand({"vim"}), "vim");
  EXPECT_EQ(menu::ShellCommand({"/usr/bin/gimp-2.10", "--new-instance"}), "/usr/bin/gimp-2.10 --new-instance");
  // A single quote cannot stand inside single quotes, so each one closes the string, adds \' and
  // opens it again. The final '' is the empty string reopened after the last quote.
  EXPECT_EQ(menu::ShellCommand({"sh", "-c", "echo 'x'"}), R"(sh -c 'echo '\''x'\''')");
  // A first word that the shell would take as an assignment or its own word.
  EXPECT_EQ(menu::ShellCommand({"A=1", "B=2"}), "'A=1' B=2");
  EXPECT_EQ(menu::ShellCommand({"if", "x"}), "'if' x");
  // Without the quotes an empty argument would vanish when the shell splits the line.
  EXPECT_EQ(menu::ShellCommand({"app", ""}), "app ''");
}

}  // namespace
}  // namespace kestran::testing
