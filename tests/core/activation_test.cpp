// Icon activation and EXIT: launches through the keyboard buffer, sub-menus,
// icon passwords and the DOS-access password.
#include "core/activation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/shell_rig.h"
#include "pc/addresses.h"
#include "platform/usage.h"
#include "support/recording_host.h"
#include "support/rom_text.h"

namespace kestran::testing {
namespace {

// BIOS video modes: 80x25 text, which DOS gets back, and 640x480 in 16 colours, in which the shell
// draws.
constexpr int kTextMode = 0x03;
constexpr int kGraphicsMode = 0x12;

// A blue pixel of the title bar, above its text: the desktop is shown.
bool DesktopShown(pc::Machine& machine) { return PixelAt(machine, 20, 1) == 1; }

// Pixels of colour 15 in the text cell at row 1, column 1: the prompt's "P".
bool PromptShown(pc::Machine& machine) {
  int white = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) white += PixelAt(machine, x, y) == 15 ? 1 : 0;
  }
  // The second condition demands that the title bar is gone, so a prompt drawn over a desktop
  // still in place does not count. On the saver's black screen both this and DesktopShown are
  // false.
  return white > 0 && PixelAt(machine, 20, 1) == 0;
}

// Only the target has to be given; an icon with an empty password is activated without a prompt.
struct Icon {
  std::string target;
  std::string password{};
  Padding padding = Padding::Blanks;
};

// Records are written in the order of the list, which is also the order of the slots, and their
// images and labels are numbered from 1.
void WriteIcons(const std::filesystem::path& path, const std::vector<Icon>& icons) {
  std::vector<IconRecord> records;
  int n = 1;
  for (const Icon& icon : icons) {
    records.push_back(MakeRecord(NumberedImage(n), {NumberedLabel(n), icon.target, icon.password, icon.padding}));
    ++n;
  }
  WriteMenuFile(path, records);
}

// Slot 4 of MAIN.MNU holds `icon`; runs past the notice with the steps.
struct OneIcon : ShellRig {
  // The icon goes in front of the others, because the first record is the one that lands in slot
  // 4, the slot highlighted at the start. The menu file must exist before Play starts the shell.
  explicit OneIcon(const Icon& icon, std::vector<Icon> more = {}) {
    more.insert(more.begin(), icon);
    WriteIcons(directory.File("MAIN.MNU"), more);
  }
  // The added Enter closes the notice, so the steps of a test begin at the desktop. The tail is
  // the shell's command line: the menu's name without extension and, for the EXIT tests, a slash
  // and the password.
  common::RunResult Play(const std::string& steps, const std::string& tail = "MAIN") {
    return Run(tail, "key Enter\n" + steps);
  }
};

TEST(ActivateSlot, ACommandIsHandedToDosWithACarriageReturnInTextMode) {
  for (const std::string activate : {"key Enter\n", "click left 40 40\n"}) {
    OneIcon rig({"DIR"});
    const auto result = rig.Play(activate);
    // False means that the shell ended by itself. Where a test expects true, the shell was still
    // waiting for input when the steps were used up.
    EXPECT_FALSE(result.tapeRanOut) << activate;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(rig.Machine().VideoModeNumber(), kTextMode);
    EXPECT_EQ(result.keysLeft, (std::vector<std::uint16_t>{'D', 'I', 'R', 0x0D})) << "the letters and Enter, scan code 0";
    EXPECT_EQ(result.command, "DIR");
    EXPECT_TRUE(result.commandComplete);
  }
}

TEST(ActivateSlot, TheRingHoldsTheCommandFromItsStart) {
  OneIcon rig({"AB"});
  // These two receive the first and third words of the ring, not the BIOS pointers to its head and
  // tail.
  std::uint16_t head = 0;
  std::uint16_t tail = 0;
  rig.Play("key Enter\n");
  // RunProgram has taken the keys; the ring's words are still where they were put.
  head = rig.Machine().Read16(pc::kBiosDataSegment, 0x1E);
  // Each key takes two bytes: A at 0x1E, B at 0x20 and the carriage return at 0x22.
  tail = rig.Machine().Read16(pc::kBiosDataSegment, 0x22);
  EXPECT_EQ(head, 'A');
  EXPECT_EQ(tail, 0x0D);
}

TEST(ActivateSlot, AFifteenCharacterCommandIsHandedOverWhole) {
  OneIcon rig({"ECHO ABCDEFGHIJ"});
  const auto result = rig.Play("key Enter\n");
  EXPECT_EQ(result.command, "ECHO ABCDEFGHIJ");
  EXPECT_TRUE(result.commandComplete);
  // Fifteen characters and the carriage return fill all 16 words of the ring, one more than the
  // BIOS queues itself, since there an equal head and tail mean an empty ring.
  EXPECT_EQ(result.keysLeft.size(), 16u);
}

TEST(ActivateSlot, AnEmptyTargetDoesNothingAndAsksNoPassword) {
  for (Padding padding : {Padding::Blanks, Padding::Nuls}) {
    // The icon has a password, so a shell that asked before looking at the target would show the
    // prompt and fail the desktop check. A target of blanks and one of NULs both count as empty.
    OneIcon rig({"", "KEY", padding});
    const auto result = rig.Play("key Enter\n");
    EXPECT_TRUE(result.tapeRanOut);
    EXPECT_EQ(rig.Machine().VideoModeNumber(), kGraphicsMode);
    EXPECT_TRUE(DesktopShown(rig.Machine()));
  }
}

TEST(ActivateSlot, AClickBeyondTheLastIconDoesNothing) {
  OneIcon rig({"DIR"});
  const auto result = rig.Play("click left 120 40\n");  // slot 5: no icon
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_TRUE(DesktopShown(rig.Machine()));
}

TEST(ActivateSlot, AProtectedIconAsksOnAClearedScreen) {
  OneIcon rig({"DIR", "key"});
  const auto result = rig.Play("key Enter\n");
  EXPECT_TRUE(result.tapeRanOut);
  // The tape stops at the prompt, with nothing typed yet.
  EXPECT_TRUE(PromptShown(rig.Machine()));
}

TEST(ActivateSlot, TheRightPasswordInAnyCaseLaunchesAndAWrongOneStartsTheScreenSaver) {
  struct Case {
    const char* stored;
    const char* typed;
    bool launches;
  };
  // A typed password must match in full length: keys does not pass for key, nor abcde for abcd. In
  // the last case the blank after ab must not end the comparison early, although stored fields may
  // be padded with blanks.
  const Case cases[] = {
      {"key", "KEY", true}, {"KEY", "key", true}, {"k1!", "K1!", true}, {"key", "kez", false},
      {"key", "keys", false}, {"key", "", false}, {"abcd", "abcde", false}, {"ab", "ab c", false},
  };
  for (const Case& c : cases) {
    OneIcon rig({"DIR", c.stored});
    std::string steps = "key Enter\n";
    // The tape parser refuses a type step without text, so an empty password is entered by the
    // Enter key alone.
    if (*c.typed != '\0') steps += std::string("type ") + c.typed + "\n";
    // The second gives the screen saver time to take over before the screen is examined; after a
    // launch the shell has ended and the step is not reached.
    steps += "key Enter\nwait 1s\n";
    const auto result = rig.Play(steps);
    SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
    if (c.launches) {
      EXPECT_EQ(result.command, "DIR");
      EXPECT_EQ(rig.Machine().VideoModeNumber(), kTextMode);
    } else {
      // The screen saver: a black screen, no prompt, no message.
      EXPECT_FALSE(result.commandComplete);
      EXPECT_EQ(rig.Machine().VideoModeNumber(), kGraphicsMode);
      EXPECT_FALSE(DesktopShown(rig.Machine()));
      EXPECT_FALSE(PromptShown(rig.Machine()));
    }
  }
}

TEST(ActivateSlot, AProtectedSubMenuAsksToo) {
  OneIcon rig({"SUB.MNU", "key"});
  WriteIcons(rig.directory.File("SUB.MNU"), {{"A"}, {"B"}});
  rig.Play("key Enter\ntype KEY\nkey Enter\n");
  // The main menu has one icon, so a count of 2 shows that the sub-menu was loaded.
  EXPECT_EQ(rig.State().page.iconCount, 2);
}

TEST(ActivateSlot, ASubMenuReplacesTheMenuOnItsFirstPage) {
  OneIcon rig({"SUB.MNU"});
  WriteNumberedMenu(rig.directory.File("SUB.MNU"), 70);
  const auto result = rig.Play("key Enter\n");
  EXPECT_TRUE(result.tapeRanOut);
  ShellState& state = rig.State();
  EXPECT_EQ(state.menuPath, state.menuDirectory + "SUB.MNU");
  EXPECT_EQ(state.page.iconCount, 70);
  // A page holds slots 4 to 59, which is 56 icons; the other 14 of the 70 need a second page.
  EXPECT_EQ(state.page.pageCount, 2);
  EXPECT_EQ(state.page.currentPage, 1);
  EXPECT_EQ(state.page.selectedSlot, 4);
  EXPECT_EQ(state.page.lastSlot, 59);
  EXPECT_TRUE(DesktopShown(rig.Machine()));
}

TEST(ActivateSlot, SubMenusAreFoundBelowTheFirstMenusDirectoryWhicheverMenuShows) {
  // MAIN -> TOOLS\A.MNU -> TOOLS\B.MNU: the second name is taken below the
  // directory of MAIN, not of TOOLS\A.MNU.
  OneIcon rig({"TOOLS\\A.MNU"});
  std::filesystem::create_directory(rig.directory.File("TOOLS"));
  WriteIcons(rig.directory.File("TOOLS") / "A.MNU", {{"TOOLS\\B.MNU"}});
  WriteIcons(rig.directory.File("TOOLS") / "B.MNU", {{"X"}, {"Y"}, {"Z"}});
  // The first Enter opens A.MNU with its slot 4 highlighted, so the second Enter activates the
  // entry for B.MNU.
  const auto result = rig.Play("key Enter\nkey Enter\n");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(rig.State().menuPath, rig.State().menuDirectory + "TOOLS\\B.MNU");
  EXPECT_EQ(rig.State().page.iconCount, 3);
}

TEST(ActivateSlot, ADotInTheFifteenthPlaceIsCutWithTheName) {
  // TOOLS, the backslash and ABCDEFGH take 14 characters, so the dot is the fifteenth and is lost
  // from the path.
  OneIcon rig({"TOOLS\\ABCDEFGH."});
  std::filesystem::create_directory(rig.directory.File("TOOLS"));
  WriteIcons(rig.directory.File("TOOLS") / "ABCDEFGH", {{"X"}});
  rig.Play("key Enter\n");
  EXPECT_EQ(rig.State().menuPath, rig.State().menuDirectory + "TOOLS\\ABCDEFGH");
  EXPECT_EQ(rig.State().page.iconCount, 1);
}

TEST(ActivateSlot, ASubMenuNameEndingInADotOpensTheFileWithoutAnExtension) {
  OneIcon rig({"ABC."});
  WriteIcons(rig.directory.File("ABC"), {{"X"}, {"Y"}});
  const auto result = rig.Play("key Enter\n");
  EXPECT_TRUE(result.tapeRanOut);
  // The dot stays in the path, unlike one in the fifteenth place, yet the file opened is the one
  // named ABC.
  EXPECT_EQ(rig.State().menuPath, rig.State().menuDirectory + "ABC.");
  EXPECT_EQ(rig.State().page.iconCount, 2);
  EXPECT_TRUE(DesktopShown(rig.Machine()));
}

TEST(ActivateSlot, ABadSubMenuFileEndsTheProgramWithItsMessage) {
  struct Case {
    const char* target;
    std::uintmax_t size;  // 0: no file
    const char* message;
  };
  const Case cases[] = {
      {"GONE.MNU", 0, "ERROR! Invalid filename or disk full, "},
      {"EMPTY.MNU", 1, "ERROR! Invalid filename or disk full, "},
      {"ODD.MNU", 555 + 2, "ERROR! Invalid icon file."},
      {"PROG.EXE", 1000, "ERROR! Invalid icon file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    OneIcon rig({c.target});
    // Size 1 stands for a file that exists but is empty, and size 0 writes no file; larger values
    // are real sizes.
    if (c.size == 1) WriteFileOfSize(rig.directory.File(c.target), 0);
    if (c.size > 1) WriteFileOfSize(rig.directory.File(c.target), c.size);
    const auto result = rig.Play("key Enter\n");
    EXPECT_FALSE(result.tapeRanOut);
    EXPECT_EQ(result.exitCode, kFatalExitCode);
    EXPECT_FALSE(result.commandComplete);
    std::string expected = c.message;
    // Only the filename message goes on with the full path; the icon file message stands alone.
    if (c.size <= 1) expected += rig.State().menuDirectory + c.target;
    // Written over the graphics screen and, so that it can be read, to the console.
    EXPECT_NE(rig.text.str().find(expected), std::string::npos) << rig.text.str();
    // The path is changed before the file is checked, so it names the bad file even though no menu
    // was loaded from it.
    EXPECT_EQ(rig.State().menuPath, rig.State().menuDirectory + c.target);
  }
}

TEST(ActivateSlot, ABadSubMenuFilesMessageIsWrittenUnderATitleThatNamesIt) {
  // The frame is drawn before the file is checked, so the title already shows
  // the path that the message is about; nothing is drawn after the message.
  const struct {
    const char* target;
    std::uintmax_t size;  // 0: no file
  } cases[] = {{"G.M", 0}, {"ODD.MNU", 555 + 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    OneIcon rig({c.target});
    if (c.size > 0) WriteFileOfSize(rig.directory.File(c.target), c.size);
    rig.Play("key Enter\n");
    const std::string path = rig.State().menuDirectory + c.target;
    const std::string message =
        c.size == 0 ? "ERROR! Invalid filename or disk full, " + path : "ERROR! Invalid icon file.";
    const std::string title = "K e s t r a n - " + path;
    const int length = static_cast<int>(title.size());
    // The title is centred in whole 8-pixel cells, with half its length rounded down: lengths 40
    // and 41 both start at 312 - 160 = 152.
    const int left = 312 - length / 2 * 8;
    // The message's 8-pixel cells, from the top row's left edge, cover the title's first characters.
    const int firstShown = std::max(0, static_cast<int>(message.size()) - left / 8);
    // A longer path lengthens the filename message and also moves the title left, so more of the
    // title is covered. The test stops here if the file's name itself would be hidden, as the
    // comparison below would then prove too little.
    ASSERT_LE(firstShown, length - static_cast<int>(std::string(c.target).size())) << "the file's name shows";
    EXPECT_EQ(RomTextAt(rig.Machine(), left + 8 * firstShown, 4, length - firstShown, 15),
              title.substr(static_cast<std::size_t>(firstShown)));
  }
}

// --- EXIT ---------------------------------------------------------------------

TEST(ExitToDos, WithAPasswordEscAndARightClickAskForIt) {
  // Esc and the right button take the same way out, so both have to stop at the prompt.
  for (const std::string exit : {"key Esc\n", "click right 5 5\n"}) {
    OneIcon rig({"DIR"});
    const auto result = rig.Play(exit, "MAIN /Secret");
    EXPECT_TRUE(result.tapeRanOut) << exit;
    EXPECT_TRUE(PromptShown(rig.Machine())) << exit;
  }
}

TEST(ExitToDos, TheRightPasswordEndsInTextModeAndAWrongOneStartsTheSaver) {
  OneIcon right({"DIR"});
  auto result = right.Play("key Esc\ntype secret\nkey Enter\n", "MAIN /SECRET");
  EXPECT_FALSE(result.tapeRanOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(right.Machine().VideoModeNumber(), kTextMode);
  // EXIT leaves no command in the keyboard buffer, which is what tells it from a launch.
  EXPECT_FALSE(result.commandComplete);

  OneIcon wrong({"DIR"});
  // One letter too many is enough to be wrong, as with icon passwords.
  result = wrong.Play("key Esc\ntype secrets\nkey Enter\nwait 1s\n", "MAIN /SECRET");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_EQ(wrong.Machine().VideoModeNumber(), kGraphicsMode);
  EXPECT_FALSE(DesktopShown(wrong.Machine()));
  EXPECT_FALSE(PromptShown(wrong.Machine()));
}

TEST(ExitToDos, AfterAWrongPasswordTheSaverEndsWithTheRightOneAndTheLoopGoesOnWithNoTrace) {
  // This makes 71 icons: 56 on the first page and 15 on the second, so slot 5 exists on page 2.
  OneIcon rig({"DIR"}, std::vector<Icon>(70, Icon{"DIR"}));
  // Page 2, a wrong EXIT password, the saver ended by a key and the right
  // password: the same page with the highlight on slot 4; the abandoned EXIT
  // is gone, and Esc asks again.
  const auto result = rig.Play(
      "key PgDn\nkey Right\nkey Esc\ntype nope\nkey Enter\nwait 1s\nkey a\ntype secret\nkey Enter\n"
      "key Right\n",
      "MAIN /SECRET");
  EXPECT_TRUE(result.tapeRanOut);
  EXPECT_TRUE(DesktopShown(rig.Machine()));
  EXPECT_EQ(rig.State().page.currentPage, 2);
  // The Right before Esc had already moved off slot 4, so a highlight kept through the saver would
  // now be past slot 5.
  EXPECT_EQ(rig.State().page.selectedSlot, 5) << "the page was redrawn with slot 4 highlighted, then Right";
  EXPECT_EQ(rig.State().hotSpotCount, 59);
}

}  // namespace
}  // namespace kestran::testing
