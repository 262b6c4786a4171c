// Start-up: the command line, the paths, the fatal messages, the notice and the
// first desktop.
#include <gtest/gtest.h>

#include "core/shell_rig.h"
#include "core/startup.h"
#include "pc/addresses.h"
#include "platform/screen.h"
#include "platform/usage.h"
#include "support/golden.h"
#include "support/recording_host.h"

namespace kestran::testing {
namespace {

// The whole output is compared with these six lines, so the blank second and last lines and the
// indentation count as much as the words.
const std::vector<std::string> kUsage = {
    "Syntax  : KESTRAN iconmenu [/password]",
    "",
    "          iconmenu = Icon Menu file name (include full path if not default)",
    "          password = DOS access password, 10 characters max.",
    "                     Also controls exit from screen saver.",
    "",
};

TEST(StartUp, EmptyOrBlankCommandLineShowsTheUsageText) {
  // The third tail starts with a carriage return, which ends a command tail. The MAIN after it is
  // not seen, and the result is the same as for an empty line.
  for (const std::string tail : {"", "    ", "\r MAIN"}) {
    ShellRig rig;
    const auto result = rig.Run(tail, "");
    EXPECT_EQ(result.exitCode, kFatalExitCode) << "tail '" << tail << "'";
    EXPECT_EQ(rig.Lines(), kUsage) << "tail '" << tail << "'";
    // Mode 3 is the 80x25 text screen: the shell has to stop before it switches to graphics.
    EXPECT_EQ(rig.Machine().VideoModeNumber(), 0x03);
  }
}

struct TailCase {
  std::string tail;
  std::string name;
  std::string password;
};

// The first slash ends the name and starts the password, and both come back in capitals. Blanks
// around the name and after the password are dropped, but a blank straight after the slash belongs
// to the password (" AB"). Later slashes stay in it ("A/B"), and it is cut to ten characters, so
// the 13 letters a to m give "ABCDEFGHIJ". A carriage return ends the tail, password included.
TEST(StartUp, CommandTailGivesTheNameAndThePassword) {
  const TailCase cases[] = {
      {"MAIN /secret", "MAIN", "SECRET"},
      {"MAIN/secret", "MAIN", "SECRET"},
      {"  main  /Secret  ", "MAIN", "SECRET"},
      {"MAIN/abcdefghijklm", "MAIN", "ABCDEFGHIJ"},
      {"MAIN/a/b", "MAIN", "A/B"},
      {"MAIN/ ab", "MAIN", " AB"},
      {"/pass", "", "PASS"},
      {"c:\\menus\\main", "C:\\MENUS\\MAIN", ""},
      {"MAIN\r/ignored", "MAIN", ""},
  };
  for (const TailCase& c : cases) {
    const CommandLine line = ParseCommandTail(c.tail);
    EXPECT_EQ(line.nameText, c.name) << c.tail;
    EXPECT_EQ(line.password, c.password) << c.tail;
  }
}

// The leading " - " comes with the weekday, so a date without a weekday loses both. The day keeps
// its zero, as in "Jan. 01".
TEST(StartUp, DateLineNamesTheWeekdayMonthDayAndYear) {
  EXPECT_EQ(BuildDateLine("12-20-2024"), " - Friday, Dec. 20, 2024");
  EXPECT_EQ(BuildDateLine("01-01-1980"), " - Tuesday, Jan. 01, 1980");
  // A day that the weekday service does not answer starts with the month.
  EXPECT_EQ(BuildDateLine("12-31-1979"), "Dec. 31, 1979");
}

struct PathCase {
  std::string tail;
  std::string currentDirectory;  // of drive C:, "" for the root
  std::string menuDirectory;
  // The path as the shell keeps it, with the default extension added but no directory put in
  // front: "MAIN" in WORK stays "MAIN.MNU".
  std::string menuPath;
  std::string hostFile;          // where the menu file is put, below C:
};

// The menu directory comes from the tail if it names one, otherwise from the current directory of
// C:, and it ends in a backslash either way. The MY.DIR row pins that a dot in a directory name
// also keeps ".MNU" from being added, so the file read there is plain MAIN.
TEST(StartUp, MenuDirectoryPaperPathAndDefaultExtension) {
  const PathCase cases[] = {
      {"C:\\MENUS\\MAIN", "", "C:\\MENUS\\", "C:\\MENUS\\MAIN.MNU", "MENUS/MAIN.MNU"},
      {"MAIN", "WORK", "C:\\WORK\\", "MAIN.MNU", "WORK/MAIN.MNU"},
      {"MAIN", "", "C:\\", "MAIN.MNU", "MAIN.MNU"},
      {"C:\\MY.DIR\\MAIN", "", "C:\\MY.DIR\\", "C:\\MY.DIR\\MAIN", "MY.DIR/MAIN"},
      {"C:MAIN.MNU", "WORK", "C:\\WORK\\", "C:MAIN.MNU", "WORK/MAIN.MNU"},
      // A name ending in "." gets no ".MNU" and names the file without an extension.
      {"C:\\ABC.", "", "C:\\", "C:\\ABC.", "ABC"},
      {"ABC.", "WORK", "C:\\WORK\\", "ABC.", "WORK/ABC"},
  };
  for (const PathCase& c : cases) {
    ShellRig rig;
    // All three directories are made for each case, because the menu file is written into one of
    // them and the current directory can only be set to one that exists.
    std::filesystem::create_directories(rig.directory.Path() / "MENUS");
    std::filesystem::create_directories(rig.directory.Path() / "WORK");
    std::filesystem::create_directories(rig.directory.Path() / "MY.DIR");
    WriteNumberedMenu(rig.directory.File(c.hostFile), 3);
    rig.machine.drives = {pc::DriveMapping{'C', rig.directory.Path().string()}};
    // The tape runs out at the notice: start-up has worked out its paths by then.
    headless::SessionOptions options;
    pc::DosDate date;
    std::uint32_t ticks = 0;
    app::ParseClock(rig.clock, date, ticks);
    options.machine = rig.machine;
    options.machine.date = date;
    // The session is built by hand because ShellRig::Run makes a new one and starts it at once,
    // which leaves no moment to set the current directory. The rig only lends its directory, clock
    // text and machine options.
    headless::Session session(options);
    if (!c.currentDirectory.empty()) {
      // DOS reports failure in the carry flag. Going on after a failed change would test the paths
      // against the root directory.
      ASSERT_FALSE(session.Machine().DosServices().SetCurrentDirectory("\\" + c.currentDirectory).carry);
    }
    const auto result = session.Run(c.tail);
    EXPECT_TRUE(result.tapeRanOut) << c.tail;
    EXPECT_EQ(session.State().menuDirectory, c.menuDirectory) << c.tail;
    EXPECT_EQ(session.State().paperPath, c.menuDirectory + "PAPER.ICN") << c.tail;
    EXPECT_EQ(session.State().menuPath, c.menuPath) << c.tail;
    // Three icons were written, so a count of 3 shows that the file at hostFile was really the one
    // read.
    EXPECT_EQ(session.State().page.iconCount, 3) << c.tail;
  }
}

struct FatalCase {
  std::string what;
  std::string tail;
  std::uintmax_t menuSize;  // 0: no menu file
  std::uintmax_t paperSize;  // 0: no wallpaper file
  std::string message;
};

// Sizes are judged against records of 555 bytes: 557 is one record and 2 bytes, 1667 is three
// records and 2 bytes. The wallpaper row has a menu of exactly one record, so that start-up gets
// past the menu and reaches the wallpaper.
TEST(StartUp, BadFilesEndWithTheirMessageBeforeTheNoticeAndChangeNothing) {
  const FatalCase cases[] = {
      {"missing menu", "NOPE", 0, 0, "ERROR! Invalid filename or disk full, NOPE.MNU"},
      {"empty menu", "MAIN", 1, 0, ""},  // replaced below by a 0-byte file
      {"menu of 557 bytes", "MAIN", 557, 0, "ERROR! Invalid icon file."},
      {"command line starting with /", "/secret", 0, 0, "ERROR! Invalid filename or disk full, .MNU"},
      {"wallpaper of 3 records and 2 bytes", "MAIN", 555, 555 * 3 + 2, "ERROR! Invalid wallpaper file."},
  };
  for (const FatalCase& c : cases) {
    ShellRig rig;
    std::string message = c.message;
    // A menuSize of 0 already means that no file is written, so the 0-byte file needs this branch
    // of its own. It is expected to give the same message as a missing file.
    if (c.what == "empty menu") {
      WriteFileOfSize(rig.directory.File("MAIN.MNU"), 0);
      message = "ERROR! Invalid filename or disk full, MAIN.MNU";
    } else if (c.menuSize > 0) {
      WriteFileOfSize(rig.directory.File("MAIN.MNU"), c.menuSize);
    }
    if (c.paperSize > 0) WriteFileOfSize(rig.directory.File("PAPER.ICN"), c.paperSize);
    // Stays empty for a missing or 0-byte menu, and the comparison at the end is then skipped.
    const auto before = std::filesystem::exists(rig.directory.File("MAIN.MNU"))
                            ? ReadBytes(rig.directory.File("MAIN.MNU"))
                            : std::vector<std::uint8_t>{};
    const auto result = rig.Run(c.tail, "");
    EXPECT_EQ(result.exitCode, kFatalExitCode) << c.what;
    // The tape is empty, so a shell that reached the notice would wait for a key and run it out.
    // False here means that the program ended before that.
    EXPECT_FALSE(result.tapeRanOut) << c.what;
    // Must stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(rig.Lines().size(), 1u) << c.what;
    EXPECT_EQ(rig.Lines()[0], message) << c.what;
    EXPECT_EQ(rig.Machine().VideoModeNumber(), 0x03) << c.what;
    if (!before.empty()) {
      EXPECT_EQ(ReadBytes(rig.directory.File("MAIN.MNU")), before) << c.what;
    }
  }
}

TEST(StartUp, NoticeHasABlinkingRedLineABellAndWaitsForAKey) {
  ShellRig rig;
  WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 3);
  const auto result = rig.Run("MAIN", "");
  EXPECT_TRUE(result.tapeRanOut);
  const std::vector<std::string> expected = {"", std::string(kNoticeLine), std::string(kNoticeWarning), "",
                                             "Type any key to continue ..."};
  EXPECT_EQ(rig.Lines(), expected);
  EXPECT_EQ(rig.Machine().VideoModeNumber(), 0x03);
  // Row 3 (from 1) holds the warning: red (4) on black, blinking.
  const std::uint8_t* text = rig.Machine().Memory() + pc::Linear(pc::kTextSegment, 0);
  // A text cell is two bytes, the character and then its attribute. Row 3 starts at byte 2 * 80 *
  // 2 = 320, so its first attribute is at 321. There 0x84 is the blink bit 0x80 plus red 4, while
  // the row above has the plain 0x07.
  EXPECT_EQ(text[(2 * 80) * 2], static_cast<std::uint8_t>(kNoticeWarning[0]));
  EXPECT_EQ(text[(2 * 80) * 2 + 1], 0x84);
  EXPECT_EQ(text[(1 * 80) * 2 + 1], 0x07);
  EXPECT_NE(rig.sounds.str().find("bell"), std::string::npos);
}

TEST(StartUp, KeyTypedBeforeTheNoticeDoesNotPassIt) {
  // The notice empties the keyboard buffer before it waits, so only a key
  // pressed at the prompt counts; the tape delivers its key there.
  ShellRig rig;
  WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 3);
  const auto result = rig.Run("MAIN", "key Enter\n");
  EXPECT_TRUE(result.tapeRanOut);
  // Mode 0x12 is the 640x480 graphics screen, so the Enter on the tape has passed the notice and
  // the desktop is up.
  EXPECT_EQ(rig.Machine().VideoModeNumber(), 0x12);
  EXPECT_EQ(rig.State().mouseSpeed, 5);
  EXPECT_EQ(rig.State().mousePresent, kTrue);
  // The driver must hold the same value as the shell's state, which shows that the speed was
  // passed on to it.
  EXPECT_EQ(rig.Machine().Mouse().HorizontalRatio(), 5);
  EXPECT_EQ(rig.State().dateLine, " - Friday, Dec. 20, 2024");
  EXPECT_EQ(rig.State().colourMap.Blue, 1);
  EXPECT_EQ(rig.State().colourMap.White, 15);
  EXPECT_EQ(rig.State().hotSpotCount, 59);
}

TEST(StartUp, WithoutAMouseDriverTheShellRunsOnTheKeyboard) {
  ShellRig rig;
  // Has to be set before Run, which copies the machine options into the new session.
  rig.machine.mouseDriver = false;
  WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 3);
  const auto result = rig.Run("MAIN", "key Enter\nkey Right\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(rig.State().mousePresent, kFalse);
  // Slot 5 shows that the Right key still moves the selection when no driver answers.
  EXPECT_EQ(rig.State().page.selectedSlot, 5);
}

TEST(StartUp, FatalMessageOverTheGraphicsScreenAlsoReachesTheTerminal) {
  for (const auto& [code, message] : std::vector<std::pair<UsageCode, std::string>>{
           {UsageCode::MenuFileNotFound, "ERROR! Invalid filename or disk full, C:\\SUB.MNU"},
           {UsageCode::InvalidIconFile, "ERROR! Invalid icon file."}}) {
    ShellRig rig;
    rig.Run("", "");  // sets up the session; the usage text goes to the stream
    // Empties the stream of the usage text, because the check below compares everything in it with
    // the one message.
    rig.text.str("");
    // Runs in the session that the first Run left behind. The graphics mode is set first so that
    // the message has to leave that screen, and menuPath supplies the file name that only the
    // first of the two messages contains.
    const auto result = rig.session->RunCode([code](ShellState& state) {
      SetScreenMode(state, ScreenMode::Graphics);
      state.menuPath = "C:\\SUB.MNU";
      ShowUsageAndExit(state, code);
    });
    EXPECT_EQ(result.exitCode, kFatalExitCode);
    EXPECT_EQ(rig.text.str(), message + "\n");
  }
}

// CompareWithGolden returns an empty string when the screen matches the stored picture, so a
// failure prints what it returned.
TEST(Golden, DesktopAtStartUp) {
  ShellRig rig;
  WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 60);
  rig.Run("C:\\MAIN", "key Enter\n");
  EXPECT_EQ(CompareWithGolden(rig.Machine(), "desktop-start"), "");
}

// Enter passes the notice and PgDn then turns the page; 60 icons are enough to fill more than the
// first one.
TEST(Golden, DesktopSecondPageAfterPageDown) {
  ShellRig rig;
  WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 60);
  rig.Run("C:\\MAIN", "key Enter\nkey PgDn\n");
  EXPECT_EQ(CompareWithGolden(rig.Machine(), "desktop-page-two"), "");
}

// With an empty tape the run stops at the notice, so the picture compared is the text screen.
TEST(Golden, NoticeInTextMode) {
  ShellRig rig;
  WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 1);
  rig.Run("MAIN", "");
  EXPECT_EQ(CompareWithGolden(rig.Machine(), "notice"), "");
}

}  // namespace
}  // namespace kestran::testing
