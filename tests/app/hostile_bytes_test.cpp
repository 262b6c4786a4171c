// Both programs with every argument, every environment variable they read
// and every text field of a description replaced in turn by hostile bytes
// (ESC sequences, invalid UTF-8, C1 controls, NUL where a file name is
// taken, the longest argument the system passes, a 50 MB label): whatever
// the outcome, every message stays under 4 KiB and holds no raw control
// byte, so that nothing given to them can drive the terminal they report to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "support/run_program.h"
#include "tools/kestran_menu/png_image.h"

namespace kestran::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMessageLimit = 4096;

struct HostileValue {
  const char* name;
  std::string bytes;
};

const std::vector<HostileValue>& HostileValues() {
  static const std::vector<HostileValue> values = {
      {"escape sequences", "\x1b]2;owned\x07\x1b[2J\x1b[31mred"},
      {"invalid UTF-8", "bad\xff\xfe\xc3(\xed\xa0\x80"},
      {"C1 controls", "c1\xc2\x9b" "31m\xc2\x85" "x"},
      {"DEL and C0", "del\x7f\x08\x08\x0d\x0a\x09tab"},
      // The longest one argument or variable may be (MAX_ARG_STRLEN less the name).
      {"the longest argument", std::string(128 * 1024 - 64, 'A') + "\x1b[2J"},
  };
  return values;
}

// The output breaks the rule: too long, not UTF-8, or a control byte other
// than the line end (C0, DEL, or C1 in UTF-8). Empty when it keeps it.
std::string RuleBroken(const std::string& text) {
  if (text.size() >= kMessageLimit) return std::to_string(text.size()) + " bytes";
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return "control byte " + std::to_string(byte) + " at " + std::to_string(i);
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return "no UTF-8 at " + std::to_string(i);
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return "no UTF-8 at " + std::to_string(i);
    }
    if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return "C1 control at " + std::to_string(i);
    i += length;
  }
  return "";
}

struct Outcome {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs the program with exactly these words and variables (no shell between),
// standard input from /dev/null; a run that hangs is killed.
Outcome RunWith(const fs::path& directory, const std::string& program, const std::vector<std::string>& words,
            const std::vector<std::string>& environment) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : all) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment;
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (directory / "out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (directory / "err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = -1;
  Outcome outcome;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  const std::optional<int> status = WaitForProgram(pid, std::chrono::seconds(60));
  if (status && WIFEXITED(*status)) outcome.status = WEXITSTATUS(*status);
  outcome.output = ReadWholeFile(directory / "out.txt");
  outcome.errors = ReadWholeFile(directory / "err.txt");
  return outcome;
}

// The variables a run starts with: the test's PATH, and the others given.
std::vector<std::string> BaseEnvironment() {
  const char* path = std::getenv("PATH");
  return {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"), "SDL_AUDIODRIVER=dummy"};
}

class HostileBytes : public ::testing::Test {
 protected:
  HostileBytes() {
    WriteNumberedMenu(directory.File("MAIN.MNU"), 3);
    std::ofstream(directory.File("steps.tape")) << "key Enter\nshot desktop\nkey Esc\n";
    std::ofstream(directory.File("pw")) << "secret\n";
    fs::create_directories(directory.File("shots"));
    fs::create_directories(directory.File("drive"));
    EXPECT_EQ(menu::WriteIndexedPng(directory.File("icon.png").string(), 32, 32, std::vector<std::uint8_t>(1024, 2)), "");
    std::ofstream(directory.File("menu.toml")) << "[[icon]]\nicon = \"icon.png\"\nlabel = \"Files\"\ncommand = \"DIR\"\n";
  }

  // Each word of `words` (and each variable named) replaced in turn by each
  // hostile value, alone and after a valid prefix ("C=" for a drive).
  void EveryWordAndVariable(const std::string& program, const std::vector<std::string>& words,
                            const std::vector<std::string>& variables) {
    for (const HostileValue& value : HostileValues()) {
      for (std::size_t i = 0; i < words.size(); ++i) {
        std::vector<std::string> given = words;
        // An option keeps its name where the word is "--name=value"; a value is replaced.
        const std::size_t equals = given[i].rfind("--", 0) == 0 ? given[i].find('=') : std::string::npos;
        given[i] = (equals != std::string::npos ? given[i].substr(0, equals + 1) : std::string()) + value.bytes;
        Check(program, given, BaseEnvironment(), std::string(value.name) + " as word " + std::to_string(i));
        if (words[i].size() > 2 && words[i][1] == '=') {  // a drive: its letter kept
          given[i] = words[i].substr(0, 2) + value.bytes;
          Check(program, given, BaseEnvironment(), std::string(value.name) + " after word " + std::to_string(i) + "'s letter");
        }
      }
      for (const std::string& variable : variables) {
        std::vector<std::string> environment = BaseEnvironment();
        environment.push_back(variable + "=" + value.bytes);
        Check(program, words, environment, std::string(value.name) + " in " + variable);
      }
    }
  }

  void Check(const std::string& program, const std::vector<std::string>& words,
             const std::vector<std::string>& environment, const std::string& what) {
    const Outcome outcome = RunWith(directory.Path(), program, words, environment);
    SCOPED_TRACE(what);
    EXPECT_NE(outcome.status, -1) << "the run hung or died";
    EXPECT_EQ(RuleBroken(outcome.errors), "") << Shown(outcome.errors);
    // Standard output of a run that fails: a message, help or nothing.
    if (outcome.status != 0) {
      EXPECT_EQ(RuleBroken(outcome.output), "") << Shown(outcome.output);
    }
  }

  static std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text.substr(0, 400)) {
      const auto byte = static_cast<unsigned char>(c);
      shown += byte < 0x20 || byte >= 0x7F ? "\\x" + std::string(1, "0123456789abcdef"[byte >> 4]) +
                                                 std::string(1, "0123456789abcdef"[byte & 15])
                                           : std::string(1, c);
    }
    return shown;
  }

  TemporaryDirectory directory;
};

TEST_F(HostileBytes, TheFrontEndsMessagesStayShortAndShowNoControl) {
  const std::vector<std::string> variables = {"KESTRAN_PASSWORD", "HOME", "TERM", "LANG"};
  EveryWordAndVariable(KESTRAN_BINARY,
                       {"--headless", "--tape", "steps.tape", "--shots", "shots", "--drive", "C=drive",
                        "--sound-log", "sounds.log", "--clock", "2024-12-20 10:00:00", "--handoff", "file:cmd",
                        "--password-file", "pw", "MAIN"},
                       variables);
  EveryWordAndVariable(KESTRAN_BINARY, {"--headless", "--tape=steps.tape", "--loop", "--tape=steps.tape", "MAIN/pw"},
                       {});
  // The window host, with no display to open: its refusals too.
  EveryWordAndVariable(KESTRAN_BINARY, {"--record", "rec.tape", "--scale", "2", "MAIN"},
                       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"});
}

TEST_F(HostileBytes, TheMenuToolsMessagesStayShortAndShowNoControl) {
  const std::string tool = KESTRAN_MENU_BINARY;
  const std::vector<std::string> variables = {"HOME", "TERM"};
  EveryWordAndVariable(tool, {"build", "menu.toml", "-o", "OUT.MNU", "--dither", "ordered"}, variables);
  EveryWordAndVariable(tool, {"dump", "MAIN.MNU", "-o", "out.toml", "--icons", "icons", "--sheet", "sheet.png"}, {});
  EveryWordAndVariable(tool, {"paper", "build", "icon.png", "-o", "PAPER.ICN"}, {});
  EveryWordAndVariable(tool, {"paper", "dump", "MAIN.MNU", "--icons", "tiles"}, {});
}

TEST_F(HostileBytes, TheMenuToolsMessagesAboutADescriptionStayShortAndShowNoControl) {
  // Each text field of a description in turn: the bytes as TOML escapes
  // (a NUL in the picture's file name among them), and a 50 MB label.
  std::vector<std::string> hostile;
  for (const HostileValue& value : HostileValues()) {
    std::string escaped;
    for (char c : value.bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04X", byte);
        escaped += buffer;
      } else {
        escaped += c;
      }
    }
    hostile.push_back(escaped);
  }
  hostile.push_back("icon.png\\u0000x");
  const std::string huge(50u << 20, 'L');
  const std::vector<std::string> fields = {"icon", "label", "label1", "command", "submenu", "password", "target"};
  for (const std::string& field : fields) {
    std::vector<std::string> values = hostile;
    // The 50 MB once as a picture's name and once as the label, which each message about the icon names.
    if (field == "icon" || field == "label") values.push_back(huge);
    for (const std::string& value : values) {
      std::string description = "[[icon]]\n";
      if (field != "icon") description += "icon = \"icon.png\"\n";
      description += field + " = \"" + value + "\"\n";
      std::ofstream(directory.File("hostile.toml"), std::ios::binary | std::ios::trunc) << description;
      Check(KESTRAN_MENU_BINARY, {"build", "hostile.toml", "-o", "OUT.MNU"}, BaseEnvironment(),
            field + " = " + Shown(value.substr(0, 40)) + " (" + std::to_string(value.size()) + " bytes)");
    }
  }
}

}  // namespace
}  // namespace kestran::testing
