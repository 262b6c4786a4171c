// kestran-menu at the names a careless or hostile user gives it: devices
// (null, full, zero), a FIFO, symbolic links at every output, directories
// as inputs and outputs, a missing directory. Every name in the test's
// directory (and any device outside it) is looked at before and after each
// run: only the outputs the run is meant to make may change, a link's
// target never does, a device stays a device, and a failed run leaves
// nothing behind.
//
// The devices are nodes of the test's own (made with mknod) when it runs as
// root, so that a fault could only ever replace those; otherwise they are
// /dev's, which an unprivileged run cannot replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/menu_files.h"
#include "fixtures/temporary_directory.h"
#include "tools/kestran_menu/png_image.h"
#include "tools/run_tool.h"

namespace kestran::testing {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// What a run could have changed about a name: its kind, and a file's
// bytes, a link's target, a device's number.
std::string Describe(const fs::path& path) {
  struct stat info = {};
  if (lstat(path.c_str(), &info) != 0) return "absent";
  if (S_ISLNK(info.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISREG(info.st_mode)) return "file holding " + ReadWholeFile(path);
  if (S_ISDIR(info.st_mode)) return "directory";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISCHR(info.st_mode)) {
    return "character device " + std::to_string(major(info.st_rdev)) + "," + std::to_string(minor(info.st_rdev));
  }
  return "something else";
}

using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const fs::path& root, const std::vector<std::string>& outside) {
  Snapshot snapshot;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(root).generic_string();
    if (name == "tool-stdout.txt" || name == "tool-stderr.txt") continue;
    snapshot[name] = Describe(it->path());
  }
  for (const std::string& path : outside) snapshot[path] = Describe(path);
  return snapshot;
}

bool Covered(const std::string& name, const std::vector<std::string>& changed) {
  for (const std::string& allowed : changed) {
    if (name == allowed || name.rfind(allowed + "/", 0) == 0) return true;
  }
  return false;
}

struct Hostile {
  const char* name;
  std::vector<std::string> words;  // {null}, {full} and {zero} stand for the devices
  const char* standardOutput;      // where standard output goes; nullptr: a file the test reads
  const char* before;              // shell words run first: a reader or writer of "fifo"
  int exitCode;
  const char* message;               // in standard error ("" for none)
  std::vector<std::string> changed;  // what the run may make or change (a directory with its contents)
  const char* result = nullptr;      // nullptr, or a name that must then be a plain file...
  const char* resultStarts = "";     // ...whose bytes begin so
  std::function<void(const fs::path&)> setup = {};
};

void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

const char* const kReadFifo = "timeout 20 cat fifo >fifo-received &";
const char* const kWriteFifo = "timeout 20 sh -c 'cat MAIN.MNU >fifo' &";
const char* const kDescription = "# The icons of MAIN.MNU";
const char* const kPng = "\x89PNG";

class HostileFilesTest : public ::testing::TestWithParam<Hostile> {
 protected:
  void SetUp() override {
    const fs::path root = directory.Path();
    WriteNumberedMenu(root / "MAIN.MNU", 3);
    WriteWallpaperFile(root / "PAPER.ICN", 2, "    ");
    ASSERT_EQ(menu::WriteIndexedPng((root / "icon.png").string(), 32, 32, std::vector<std::uint8_t>(32 * 32, 9)), "");
    WriteText(root / "menu.toml", "[[icon]]\nicon = \"icon.png\"\nlabel = \"Files\"\ncommand = \"DIR\"\n");
    WriteText(root / "precious", "keep me");
    fs::create_symlink("precious", root / "link-to-precious");
    fs::create_symlink("nowhere/at/all", root / "dangling");
    fs::create_directory(root / "adir");
    WriteText(root / "adir" / "inside.txt", "inside");
    fs::create_symlink("adir", root / "link-to-adir");
    fs::create_symlink("/proc/self/fd/1", root / "stdout-link");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
  }

  // The device's name for this run, or nullopt where the test cannot make
  // one of its own and will not risk /dev's.
  std::optional<std::string> Device(const std::string& which) {
    static const std::map<std::string, int> kMinor = {{"null", 3}, {"zero", 5}, {"full", 7}};
    if (geteuid() != 0) {
      outside.push_back("/dev/" + which);
      return "/dev/" + which;
    }
    const fs::path node = directory.File(which);
    if (!fs::exists(fs::symlink_status(node)) &&
        mknod(node.c_str(), S_IFCHR | 0666, makedev(1, static_cast<unsigned>(kMinor.at(which)))) != 0) {
      return std::nullopt;
    }
    return node.filename().string();
  }

  // {null}, {full}, {zero} replaced; false when a device cannot be had.
  bool Expand(std::string& word) {
    for (const char* which : {"null", "full", "zero"}) {
      const std::string mark = std::string("{") + which + "}";
      if (word.find(mark) == std::string::npos) continue;
      const std::optional<std::string> device = Device(which);
      if (!device) return false;
      word.replace(word.find(mark), mark.size(), *device);
    }
    return true;
  }

  TemporaryDirectory directory;
  std::vector<std::string> outside;
};

TEST_P(HostileFilesTest, OnlyTheOutputsChangeAndDevicesStayDevices) {
  const Hostile& hostile = GetParam();
  std::vector<std::string> words = hostile.words;
  for (std::string& word : words) {
    if (!Expand(word)) GTEST_SKIP() << "root, and no device node of the test's own can be made";
  }
  std::string standardOutput = hostile.standardOutput == nullptr ? "tool-stdout.txt" : hostile.standardOutput;
  if (!Expand(standardOutput)) GTEST_SKIP() << "root, and no device node of the test's own can be made";
  if (hostile.setup) hostile.setup(directory.Path());
  // A link to the null device of this run, written through in place.
  if (!fs::exists(fs::symlink_status(directory.File("link-to-null")))) {
    fs::create_symlink(*Device("null"), directory.File("link-to-null"));
  }
  const Snapshot before = Take(directory.Path(), outside);

  ToolShell shell;
  shell.standardOutput = standardOutput;
  // A bound on memory, so that a run that reads a device without end fails
  // instead of taking the machine's memory (not under AddressSanitizer,
  // whose shadow memory needs far more address space).
  // And a bound on time, so that a run that waits for ever (on a FIFO no
  // one writes) fails instead of holding the suite.
  shell.before = std::string(kUnderAddressSanitizer ? "" : "ulimit -v 4000000; ") +
                 (hostile.before == nullptr ? "" : hostile.before) + " timeout 60";
  const ProgramOutcome outcome = RunToolIn(directory.Path(), words, shell);

  EXPECT_EQ(outcome.exitCode, hostile.exitCode) << outcome.errors;
  EXPECT_NE(outcome.errors.find(hostile.message), std::string::npos) << outcome.errors;
  const Snapshot after = Take(directory.Path(), outside);
  for (const auto& [name, was] : before) {
    if (Covered(name, hostile.changed)) continue;
    const auto now = after.find(name);
    EXPECT_EQ(now == after.end() ? "absent" : now->second, was) << name << " changed";
  }
  for (const auto& [name, now] : after) {
    if (!before.contains(name) && !Covered(name, hostile.changed)) ADD_FAILURE() << name << " appeared: " << now;
  }
  if (hostile.result != nullptr) {
    const fs::path result = directory.File(hostile.result);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(result))) << hostile.result << ": " << Describe(result);
    EXPECT_EQ(ReadWholeFile(result).rfind(hostile.resultStarts, 0), 0u) << hostile.result << ": " << Describe(result);
  }
}

void LinkToPrecious(const fs::path& root, const char* directoryName, const char* name) {
  fs::create_directory(root / directoryName);
  fs::create_symlink("../precious", root / directoryName / name);
}

std::vector<std::string> Dump(std::vector<std::string> more) {
  std::vector<std::string> words = {"dump", "MAIN.MNU", "--icons", "icons"};
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileFilesTest,
    ::testing::Values(
        // Devices and pipes are written in place, each write and the close checked.
        Hostile{"DescriptionIntoNull", Dump({"-o", "{null}"}), nullptr, nullptr, 0, "", {"icons"}},
        Hostile{"DescriptionThroughALinkToNull", Dump({"-o", "link-to-null"}), nullptr, nullptr, 0, "", {"icons"}},
        Hostile{"MenuIntoNull", {"build", "menu.toml", "-o", "{null}"}, nullptr, nullptr, 0, "", {}},
        Hostile{"DescriptionIntoFull", Dump({"-o", "{full}"}), nullptr, nullptr, 1, "No space left on device", {}},
        Hostile{"SheetIntoFull", Dump({"-o", "out.toml", "--sheet", "{full}"}), nullptr, nullptr, 1,
                "No space left on device", {}},
        Hostile{"MenuIntoFull", {"build", "menu.toml", "-o", "{full}"}, nullptr, nullptr, 1, "No space left on device", {}},
        Hostile{"PaperIntoFull", {"paper", "build", "icon.png", "-o", "{full}"}, nullptr, nullptr, 1,
                "No space left on device", {}},
        Hostile{"DescriptionToAFullStandardOutput", Dump({}), "{full}", nullptr, 1,
                "standard output: No space left on device", {}},
        Hostile{"PaperReportToAFullStandardOutput", {"paper", "dump", "PAPER.ICN"}, "{full}", nullptr, 1,
                "standard output: No space left on device", {}},
        Hostile{"PaperTilesAndAFullStandardOutput", {"paper", "dump", "PAPER.ICN", "--icons", "tiles"}, "{full}",
                nullptr, 1, "standard output: No space left on device", {}},
        // A file that cannot be written whole (a limit on file sizes, as a
        // full disk would) stops the command before anything reaches a pipe.
        Hostile{"AFileTooLargeBeforeAFifo", Dump({"-o", "fifo", "--sheet", "sheet.png"}), nullptr,
                "trap '' XFSZ; ulimit -f 1; timeout 20 cat fifo >fifo-received &", 1, "sheet.png: File too large", {},
                nullptr, "", [](const fs::path& root) { WriteText(root / "fifo-received", ""); }},
        // A closed standard output is not taken by the next file opened.
        Hostile{"DescriptionToAClosedStandardOutput", Dump({}), "&-", nullptr, 1, "standard output: Bad file descriptor",
                {}},
        Hostile{"MenuWithStandardOutputClosed", {"build", "menu.toml", "-o", "OUT.MNU"}, "&-", nullptr, 0, "",
                {"OUT.MNU"}, "OUT.MNU", ""},
        // /dev/stdout with standard output closed: the program's own hold on
        // the descriptor is no place the menu reaches.
        Hostile{"MenuToStandardOutputByNameWhileItIsClosed", {"build", "menu.toml", "-o", "/dev/stdout"}, "&-", nullptr,
                1, "/dev/stdout: names standard output, which is closed", {}},
        Hostile{"DescriptionToStandardOutput", Dump({"-o", "-"}), nullptr, nullptr, 0, "", {"icons"}, "tool-stdout.txt",
                kDescription},
        Hostile{"DescriptionIntoAFifo", Dump({"-o", "fifo"}), nullptr, kReadFifo, 0, "", {"icons", "fifo-received"},
                "fifo-received", kDescription},
        // /dev/stdout, here a link of the test's own to the descriptor link.
        Hostile{"StandardOutputByNameIntoAPipe", Dump({"-o", "stdout-link"}), "fifo", kReadFifo, 0, "",
                {"icons", "fifo-received"}, "fifo-received", kDescription},
        Hostile{"StandardOutputByNameIntoAFile", Dump({"-o", "stdout-link"}), "captured.txt", nullptr, 0, "",
                {"icons", "captured.txt"}, "captured.txt", kDescription},
        // Inputs that never end, or are empty, or are no file.
        Hostile{"MenuFromZero", {"dump", "{zero}"}, nullptr, nullptr, 1, "larger than 18,021,406 bytes", {}},
        Hostile{"PaperFromZero", {"paper", "dump", "{zero}"}, nullptr, nullptr, 1, "larger than 18,185,686 bytes", {}},
        Hostile{"DescriptionFromZero", {"build", "{zero}", "-o", "OUT.MNU"}, nullptr, nullptr, 1,
                "larger than 67,108,864 bytes", {}},
        Hostile{"MenuFromNull", {"dump", "{null}"}, nullptr, nullptr, 1, "the file is empty", {}},
        // The largest files of use: all 32,471 records Kestran shows (32,767
        // tiles it counts) and a spare byte.
        Hostile{"MenuAtTheLimit", {"dump", "BIG.MNU", "-o", "{null}"}, nullptr, nullptr, 0, "", {}, nullptr, "",
                [](const fs::path& root) { WriteFileOfSize(root / "BIG.MNU", 32471 * 555 + 1); }},
        Hostile{"MenuOneByteOverTheLimit", {"dump", "BIG.MNU", "-o", "{null}"}, nullptr, nullptr, 1,
                "BIG.MNU: larger than 18,021,406 bytes", {}, nullptr, "",
                [](const fs::path& root) { WriteFileOfSize(root / "BIG.MNU", 32471 * 555 + 2); }},
        Hostile{"PaperAtTheLimit", {"paper", "dump", "BIG.ICN"}, nullptr, nullptr, 0, "", {}, "tool-stdout.txt",
                "BIG.ICN: 32767 tile(s)",
                [](const fs::path& root) { WriteFileOfSize(root / "BIG.ICN", 32767 * 555 + 1); }},
        Hostile{"PaperOneByteOverTheLimit", {"paper", "dump", "BIG.ICN"}, nullptr, nullptr, 1,
                "BIG.ICN: larger than 18,185,686 bytes", {}, nullptr, "",
                [](const fs::path& root) { WriteFileOfSize(root / "BIG.ICN", 32767 * 555 + 2); }},
        Hostile{"MenuFromAFifo", {"dump", "fifo", "--icons", "icons", "-o", "out.toml"}, nullptr, kWriteFifo, 0, "",
                {"icons", "out.toml"}, "out.toml", "# The icons of fifo"},
        Hostile{"PictureFromAFifoWithNoWriter", {"build", "fifo.toml", "-o", "OUT.MNU"}, nullptr, nullptr, 1,
                "icon: fifo: is no regular file (a device or a pipe)", {}, nullptr, "",
                [](const fs::path& root) { WriteText(root / "fifo.toml", "[[icon]]\nicon = \"fifo\"\n"); }},
        Hostile{"MenuFromADirectory", {"dump", "adir"}, nullptr, nullptr, 1, "adir: is a directory", {}},
        Hostile{"PaperFromADirectory", {"paper", "dump", "adir"}, nullptr, nullptr, 1, "adir: is a directory", {}},
        Hostile{"DescriptionFromADirectory", {"build", "adir", "-o", "OUT.MNU"}, nullptr, nullptr, 1,
                "adir: is a directory", {}},
        Hostile{"MissingMenu", {"dump", "nothere.MNU"}, nullptr, nullptr, 1,
                "nothere.MNU: cannot open it: No such file or directory", {}},
        Hostile{"MissingDescription", {"build", "nothere.toml", "-o", "OUT.MNU"}, nullptr, nullptr, 1,
                "nothere.toml: cannot open it: No such file or directory", {}},
        // Links at every output are replaced; their targets stay as they were.
        Hostile{"DescriptionOverALinkToAFile", Dump({"-o", "link-to-precious"}), nullptr, nullptr, 0, "",
                {"icons", "link-to-precious"}, "link-to-precious", kDescription},
        Hostile{"MenuOverALinkToAFile", {"build", "menu.toml", "-o", "link-to-precious"}, nullptr, nullptr, 0, "",
                {"link-to-precious"}, "link-to-precious", ""},
        Hostile{"PaperOverALinkToAFile", {"paper", "build", "icon.png", "-o", "link-to-precious"}, nullptr, nullptr, 0,
                "", {"link-to-precious"}, "link-to-precious", ""},
        Hostile{"SheetOverALinkToAFile", Dump({"-o", "out.toml", "--sheet", "link-to-precious"}), nullptr, nullptr, 0,
                "", {"icons", "out.toml", "link-to-precious"}, "link-to-precious", kPng},
        Hostile{"IconOverALinkToAFile", Dump({"-o", "out.toml"}), nullptr, nullptr, 0, "", {"icons", "out.toml"},
                "icons/001.png", kPng, [](const fs::path& root) { LinkToPrecious(root, "icons", "001.png"); }},
        Hostile{"TileOverALinkToAFile", {"paper", "dump", "PAPER.ICN", "--icons", "tiles"}, nullptr, nullptr, 0, "",
                {"tiles"}, "tiles/tile-01.png", kPng,
                [](const fs::path& root) { LinkToPrecious(root, "tiles", "tile-01.png"); }},
        Hostile{"DescriptionOverADanglingLink", Dump({"-o", "dangling"}), nullptr, nullptr, 0, "", {"icons", "dangling"},
                "dangling", kDescription},
        // Directories where files belong, and directories that are missing.
        Hostile{"DescriptionIntoADirectory", Dump({"-o", "adir"}), nullptr, nullptr, 1, "adir: is a directory", {}},
        Hostile{"DescriptionIntoADirectoryWithASlash", Dump({"-o", "adir/"}), nullptr, nullptr, 1,
                "adir/: is a directory", {}},
        Hostile{"DescriptionThroughALinkToADirectory", Dump({"-o", "link-to-adir"}), nullptr, nullptr, 1,
                "link-to-adir: is a directory", {}},
        Hostile{"MenuIntoADirectory", {"build", "menu.toml", "-o", "adir"}, nullptr, nullptr, 1, "adir: is a directory",
                {}},
        Hostile{"DescriptionIntoAMissingDirectory", Dump({"-o", "nodir/x.toml"}), nullptr, nullptr, 1,
                "nodir/x.toml: No such file or directory", {}},
        Hostile{"SheetIntoAMissingDirectory", Dump({"-o", "out.toml", "--sheet", "nodir/sheet.png"}), nullptr, nullptr,
                1, "nodir/sheet.png: No such file or directory", {}},
        Hostile{"MenuIntoAMissingDirectory", {"build", "menu.toml", "-o", "nodir/OUT.MNU"}, nullptr, nullptr, 1,
                "nodir/OUT.MNU: No such file or directory", {}},
        Hostile{"IconsWhereAFileIs", {"dump", "MAIN.MNU", "--icons", "precious", "-o", "out.toml"}, nullptr, nullptr, 1,
                "precious: is not a directory", {}},
        Hostile{"TwoOutputsOfOneName", Dump({"-o", "out.toml", "--sheet", "./adir/../out.toml"}), nullptr, nullptr, 1,
                "out.toml: named for two outputs", {}},
        // A link and its target are two names, each replaced on its own.
        Hostile{"ALinkAndItsTargetAsTwoOutputs", Dump({"-o", "link-to-precious", "--sheet", "precious"}), nullptr,
                nullptr, 0, "", {"icons", "link-to-precious", "precious"}, "link-to-precious", kDescription}),
    [](const ::testing::TestParamInfo<Hostile>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kestran::testing
