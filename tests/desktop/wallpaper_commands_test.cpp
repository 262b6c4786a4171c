// The wallpaper in use: the start-up choice, loading a tile, and the four
// commands New Wallpaper, Show Paper, Fixed Paper and Random Paper, with
// PAPER.ICN compared byte for byte after every failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/dos_files.h"
#include "desktop/wallpaper.h"
#include "desktop_rig.h"
#include "fixtures/menu_files.h"
#include "pc/dos.h"
#include "platform/mouse.h"
#include "platform/random.h"

namespace kestran {
namespace {

using testing::DesktopRig;
using testing::NumberedImage;
using testing::ReadBytes;
using testing::WriteWallpaperFile;
namespace fs = std::filesystem;
namespace fn = pc::dos_function;

// All bytes of the tile are compared, so a tile filled in only partly differs from both the old
// one and the new one.
bool SameTile(const TileImage& a, const TileImage& b) { return a.bytes == b.bytes; }

// The number RandomSeed(low word of ticks) and one RandomInt(count) give:
// 1..count, the two largest results both the last.
std::int16_t RandomChoice(std::uint32_t ticks, std::int16_t count) {
  // The draw uses a state of its own, so working out the expected number does not move the
  // generator of the state under test.
  ShellState scratch;
  // Only the low 16 bits form the seed: 0x12345 becomes 0x2345. Low words from 0x8000 upwards
  // become negative seeds.
  RandomSeed(scratch, static_cast<std::int16_t>(static_cast<std::uint16_t>(ticks & 0xFFFF)));
  const int n = RandomInt(scratch, count) + 1;
  // With a count of 5, a draw of 4 gives 5, and a draw of 5 gives 6, which is cut to 5. Without
  // the cut the number could name a tile beyond the file.
  return static_cast<std::int16_t>(n > count ? count : n);
}

// A desktop rig with PAPER.ICN of `count` tiles and the stored choice in drive C:'s root.
struct PaperRig {
  // A negative count means there is no wallpaper file at all, while the count in the state is then
  // 0. The default choice of four blanks stores no number.
  explicit PaperRig(int count, std::string_view choice = "    ") {
    if (count >= 0) WriteWallpaperFile(Paper(), count, choice);
    rig.state.paperPath = "C:\\PAPER.ICN";
    // The count is put into the state directly. Tests that change the file afterwards therefore
    // leave the program with the count it had at start-up.
    rig.state.wallpaperCount = static_cast<std::int16_t>(count < 0 ? 0 : count);
    std::int16_t present = 0;
    // The mouse must be set up before the show can look for presses or hide the pointer. Whether
    // one was found does not matter to these tests.
    MouseInit(rig.state, present);
  }
  fs::path Paper() const { return rig.directory.File("PAPER.ICN"); }
  // The date is kept, so only the tick count, from which the random seed comes, changes.
  void SetTicks(std::uint32_t ticks) { rig.machine.SetClock(rig.machine.Today(), ticks); }
  pc::Dos& Dos() { return rig.machine.DosServices(); }
  // The file error's tone: "ERROR!" over the clock and 1200 Hz.
  bool FileErrorShown() const {
    for (const auto& event : rig.host.speaker) {
      // A match needs both the switched-on state and the exact divisor 991, so other sounds and
      // the event that ends a tone do not count.
      if (event.on && event.divisor == 1190000 / 1200) return true;
    }
    return false;
  }

  DesktopRig rig;
};

// --- ChooseStartWallpaper ---------------------------------------------------------

struct ChoiceCase {
  const char* name;
  // The choice is the last four bytes of the first 555-byte record, counted from 0, as text padded
  // with blanks.
  const char* stored;          // bytes 551..554
  std::optional<int> number;   // none: chosen at random
};
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ChooseStartWallpaperTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseStartWallpaperTest, TakesAUsableStoredNumberElseOneAtRandomSeededFromTheTicks) {
  const ChoiceCase& c = GetParam();
  PaperRig paper(5, c.stored);
  // The value is wider than 16 bits, so seeding from the whole tick count would be told apart from
  // seeding with 0x2345.
  constexpr std::uint32_t kTicks = 0x12345;  // the seed is its low word
  paper.SetTicks(kTicks);
  const RandomState before = paper.rig.state.random;

  ChooseStartWallpaper(paper.rig.state);

  // A case without a number is checked against the same seed and draw repeated in a separate
  // state, so the test needs no fixed random number.
  const int want = c.number ? *c.number : RandomChoice(kTicks, 5);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, want);
  EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(want)));
  if (c.number) {
    EXPECT_EQ(paper.rig.state.random.s1, before.s1) << "a stored choice draws no random number";
  }
  EXPECT_FALSE(paper.FileErrorShown());
}

// There are five tiles, so 5 is the last usable number and 6 is refused. Zero, a negative number,
// letters and blanks all lead to a random choice and not to an error.
INSTANTIATE_TEST_SUITE_P(
    StoredChoices, ChooseStartWallpaperTest,
    ::testing::Values(ChoiceCase{"TwoAndBlanks", "2   ", 2}, ChoiceCase{"BlanksAroundFour", " 4  ", 4},
                      ChoiceCase{"TheLast", "5   ", 5}, ChoiceCase{"FourBlanks", "    ", std::nullopt},
                      ChoiceCase{"Zero", "0   ", std::nullopt}, ChoiceCase{"AboveTheCount", "6   ", std::nullopt},
                      ChoiceCase{"Negative", "-2  ", std::nullopt}, ChoiceCase{"NotANumber", "AB  ", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ChooseStartWallpaperFailureTest, AStoredChoiceThatCannotBeReadWholeGivesARandomWallpaper) {
  // "23" read short as "2" would pick wallpaper 2; an unreadable field is no choice.
  for (const pc::DosFault& fault : {pc::DosFault::ShortTransfer(fn::kRead, 1),
                                    pc::DosFault::Error(fn::kSeek, pc::dos_error::kInvalidHandle),
                                    pc::DosFault::Error(fn::kRead, pc::dos_error::kAccessDenied)}) {
    // Thirty tiles make both 2 and 23 valid numbers, so the range check alone cannot catch the
    // cut-off 2; the short read itself must be noticed.
    PaperRig paper(30, "23  ");
    paper.SetTicks(777);
    // The fault is spent on the read of the stored choice, so the tile picked afterwards can still
    // be loaded.
    paper.Dos().InjectFault(fault);
    ChooseStartWallpaper(paper.rig.state);
    EXPECT_EQ(paper.rig.state.wallpaperNumber, RandomChoice(777, 30));
  }
}

TEST(ChooseStartWallpaperFailureTest, WithoutWallpapersNothingIsOpenedOrChosen) {
  PaperRig paper(-1);
  ChooseStartWallpaper(paper.rig.state);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 0);
  // With a count of 0 the function must stop before it touches the file, as there is no tile to
  // choose.
  EXPECT_EQ(paper.Dos().Calls(fn::kOpen), 0u);
}

TEST(ChooseStartWallpaperFailureTest, AReadOnlyWallpaperFileStillGivesItsStoredChoice) {
  PaperRig paper(3, "3   ");
  // The choice and the tile must be read through handles opened for reading only, or this file
  // would be refused.
  fs::permissions(paper.Paper(), fs::perms::owner_read);
  ChooseStartWallpaper(paper.rig.state);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 3);
  EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(3)));
}

// --- LoadWallpaper and New Wallpaper --------------------------------------------------

TEST(LoadWallpaperTest, AFailedReadShowsTheFileErrorAndKeepsTheTileInUse) {
  // The three faults strike at different stages: part of the tile arrives, the file does not open,
  // or the device fails during the read.
  for (const pc::DosFault& fault : {pc::DosFault::ShortTransfer(fn::kRead, 300),
                                    pc::DosFault::Error(fn::kOpen, pc::dos_error::kFileNotFound),
                                    pc::DosFault::Critical(fn::kRead, pc::CriticalError::ReadFault)}) {
    PaperRig paper(3);
    paper.rig.state.wallpaperNumber = 2;
    LoadWallpaper(paper.rig.state);
    // Tile 2 is loaded first without a fault, so there is a known tile in use that the failing
    // load could damage.
    ASSERT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(2)));
    // A record of the menu file read meanwhile must not become the tile either.
    paper.rig.state.recordBuffer.image = NumberedImage(9);

    paper.rig.state.wallpaperNumber = 3;
    // The fault is set only now, since the first load would otherwise use it up.
    paper.Dos().InjectFault(fault);
    LoadWallpaper(paper.rig.state);
    EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(2)));
    EXPECT_TRUE(paper.FileErrorShown());
    // A failed open is counted as a call but yields no handle to close, so in that case opens
    // exceed closes by one.
    EXPECT_EQ(paper.Dos().Calls(fn::kOpen), paper.Dos().Calls(fn::kClose) + (fault.function == fn::kOpen ? 1 : 0))
        << "every file opened is closed";
  }
}

TEST(NewWallpaperTest, TakesTheNextTileAndTheFirstAfterTheLast) {
  PaperRig paper(3);
  paper.rig.state.wallpaperNumber = 2;
  NewWallpaper(paper.rig.state);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 3);
  EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(3)));
  // The number was 3 of 3, so the next one wraps to 1. It must not become 0, which stands for no
  // wallpaper, or 4, which has no tile.
  NewWallpaper(paper.rig.state);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 1);
  EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(1)));
}

// --- Show Paper -----------------------------------------------------------------------

// Runs Show Paper with one tick passing per idle call and each input done at
// the idle call numbered as its key; returns how many wallpapers were laid.
int ShowWith(PaperRig& paper, const std::map<int, std::function<void(pc::Machine&)>>& inputs) {
  paper.rig.host.onIdle = [&](pc::Machine& machine, pc::WaitKind, int call) {
    // The input is done before the tick passes, so the show can see it in the same round of
    // waiting.
    if (const auto input = inputs.find(call); input != inputs.end()) input->second(machine);
    machine.AdvanceTicks(1);
  };
  paper.rig.host.idleLimit = 2000;
  const int putsBefore = paper.rig.host.imagesPut;
  ShowWallpapers(paper.rig.state);
  // A wallpaper is 14 rows of 20 tiles, which makes 280 images, so the number of images put
  // divided by 280 counts the wallpapers.
  return (paper.rig.host.imagesPut - putsBefore) / 280;
}

void PressEnter(pc::Machine& machine) { machine.Keyboard().KeyPressed(0x1C0D); }
// The button goes down and up within one idle call. The show therefore has to ask for presses
// recorded since it last looked; the current button state would already read as up.
auto Click(int button) {
  return [button](pc::Machine& machine) {
    machine.Mouse().SetButton(button, pc::ButtonState::Down);
    machine.Mouse().SetButton(button, pc::ButtonState::Up);
  };
}

TEST(ShowWallpapersTest, LaysTheFollowingWallpapersSixteenTicksApartUntilAKeyWhichIsDiscarded) {
  PaperRig paper(3);
  paper.rig.state.wallpaperNumber = 2;
  const std::uint32_t start = paper.rig.machine.Ticks();
  const int visibility = paper.rig.machine.Mouse().VisibilityCounter();
  // The key comes between the third wallpaper at tick 32 and the end of its wait at tick 48.
  const int shown = ShowWith(paper, {{40, PressEnter}});
  // Laid at ticks 0, 16 and 32; the key is seen after the third wait.
  EXPECT_EQ(shown, 3);
  // Three waits of 16 ticks make 48: a key does not shorten the wait it falls in, because it is
  // looked for only once the wait is over.
  EXPECT_EQ(paper.rig.machine.Ticks() - start, 48u);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 2) << "3, 1, 2";
  EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(2)));
  // The key must not stay behind, or the desktop would take it as a command after the show.
  EXPECT_TRUE(paper.rig.machine.Keyboard().TakeAllKeys().empty());
  // Each hiding of the pointer lowers the counter and each showing raises it, so an unequal number
  // of calls would leave the pointer wrong after the show.
  EXPECT_EQ(paper.rig.machine.Mouse().VisibilityCounter(), visibility) << "hidden during the show, shown after";
  // The screen holds the last wallpaper everywhere.
  testing::Canvas expected = testing::Canvas::OfScreen(paper.rig.machine);
  // The tiles cover x = 0 to 639 and y = 16 to 463. The canvas is copied after the show, so this
  // loop is what decides the area checked: pixels outside it are compared with themselves.
  for (int r = 0; r < 14; ++r) {
    for (int c = 0; c < 20; ++c) expected.Tile(32 * c, 16 + 32 * r, NumberedImage(2));
  }
  EXPECT_TRUE(testing::ScreenMatches(paper.rig.machine, expected));
}

TEST(ShowWallpapersTest, ALeftPressEndsItButAPressBeforeTheShowOrOfTheRightButtonDoesNot) {
  PaperRig paper(4);
  paper.rig.state.wallpaperNumber = 1;
  Click(0)(paper.rig.machine);  // before the show: cleared at its start
  // The right button is pressed during the first wait and ignored. The left press falls in the
  // second wait, so wallpapers 2 and 3 are laid before the show ends.
  const int shown = ShowWith(paper, {{5, Click(1)}, {20, Click(0)}});
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 3);
}

TEST(ShowWallpapersTest, AKeyTypedBeforeTheShowEndsItAfterTheFirstWallpaper) {
  PaperRig paper(3);
  paper.rig.state.wallpaperNumber = 3;
  paper.rig.machine.Keyboard().KeyPressed(0x1E61);
  paper.rig.machine.ReleaseTimeSlice(pc::WaitKind::Input);  // into the ring
  // The waiting key is looked for only after a wallpaper has been laid and its wait is over, so
  // one is always shown even though the key was there first. Older mouse presses, by contrast, are
  // cleared at the start.
  EXPECT_EQ(ShowWith(paper, {}), 1);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 1);
  EXPECT_TRUE(paper.rig.machine.Keyboard().TakeAllKeys().empty());
}

TEST(ShowWallpapersTest, WithoutWallpapersShowsNothingAndReturnsAtOnce) {
  PaperRig paper(-1);
  EXPECT_EQ(ShowWith(paper, {}), 0);
  // No idle call means the function returned before any wait; otherwise it would hold up the
  // program with nothing on the screen.
  EXPECT_EQ(paper.rig.host.idleCalls, 0);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 0);
}

// --- Fixed Paper --------------------------------------------------------------------

// The file's bytes with `choice` in place of bytes 551..554.
std::vector<std::uint8_t> WithChoice(std::vector<std::uint8_t> bytes, std::string_view choice) {
  // The bytes are taken by value, so the caller's copy stays unchanged. The vector must reach past
  // 551 plus the length of the choice, as the copy does not enlarge it.
  std::copy(choice.begin(), choice.end(), bytes.begin() + 551);
  return bytes;
}

TEST(FixWallpaperTest, StoresTheNumberLeftAlignedInBytes551To554AndNothingElse) {
  PaperRig paper(12, "3   ");
  const std::vector<std::uint8_t> before = ReadBytes(paper.Paper());
  // The stored number starts as 3 and the new one has two digits, so both the replaced digit and
  // the two padding blanks are checked.
  paper.rig.state.wallpaperNumber = 12;
  FixWallpaper(paper.rig.state);
  // Comparing the whole file also shows that its length and every tile are unchanged.
  EXPECT_EQ(ReadBytes(paper.Paper()), WithChoice(before, "12  "));
  EXPECT_TRUE(paper.rig.host.bells.empty());
  // Nothing loaded this tile before the call, so its presence shows that a successful store loads
  // the wallpaper again from the file.
  EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(12)));
  EXPECT_EQ(paper.Dos().Calls(fn::kOpen), paper.Dos().Calls(fn::kClose)) << "every file opened is closed";
}

struct FixFault {
  const char* name;
  pc::DosFault fault;
  // This decides which bytes are expected afterwards. The bell rings in either case.
  bool written;  // the write itself succeeded, so the new choice stands
};
void PrintTo(const FixFault& c, std::ostream* out) { *out << c.name; }

class FixWallpaperFaultTest : public ::testing::TestWithParam<FixFault> {};

TEST_P(FixWallpaperFaultTest, RingsTheBellAndLeavesTheFileAsItWas) {
  const FixFault& c = GetParam();
  PaperRig paper(3, "1   ");
  const std::vector<std::uint8_t> before = ReadBytes(paper.Paper());
  paper.rig.state.wallpaperNumber = 3;
  // Tile 1 is put in use while the number says 3, so a reload after the failure would change the
  // tile and be caught.
  paper.rig.state.wallpaperTile = NumberedImage(1);
  paper.Dos().InjectFault(c.fault);

  FixWallpaper(paper.rig.state);

  EXPECT_EQ(paper.rig.host.bells.size(), 1u);
  // A failing close comes after the write, so the file already holds the new choice although the
  // bell rings. For every other fault the old choice must remain.
  EXPECT_EQ(ReadBytes(paper.Paper()), c.written ? WithChoice(before, "3   ") : before);
  EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(1))) << "no reload after a failure";
}

// The faults follow the order of the work: open, read the first record, seek, write, close. A
// short write counts as not written, so the old choice is expected and not a mixture of two.
INSTANTIATE_TEST_SUITE_P(
    Faults, FixWallpaperFaultTest,
    ::testing::Values(
        FixFault{"Open", pc::DosFault::Error(fn::kOpen, pc::dos_error::kAccessDenied), false},
        FixFault{"OpenOnADriveNotReady", pc::DosFault::Critical(fn::kOpen, pc::CriticalError::DriveNotReady), false},
        FixFault{"FirstRecordRead", pc::DosFault::Error(fn::kRead, pc::dos_error::kAccessDenied), false},
        FixFault{"Seek", pc::DosFault::Error(fn::kSeek, pc::dos_error::kInvalidHandle), false},
        FixFault{"Write", pc::DosFault::Error(fn::kWrite, pc::dos_error::kAccessDenied), false},
        FixFault{"WriteFault", pc::DosFault::Critical(fn::kWrite, pc::CriticalError::WriteFault), false},
        FixFault{"ShortWrite", pc::DosFault::ShortTransfer(fn::kWrite, 2), false},
        FixFault{"Close", pc::DosFault::Error(fn::kClose, pc::dos_error::kInvalidHandle), true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FixWallpaperFailureTest, AReadOnlyFileOrAWriteProtectedDriveRingsTheBellAndChangesNothing) {
  {
    PaperRig paper(3, "1   ");
    const std::vector<std::uint8_t> before = ReadBytes(paper.Paper());
    // Here the refusal comes from the file's own permissions.
    fs::permissions(paper.Paper(), fs::perms::owner_read);
    paper.rig.state.wallpaperNumber = 2;
    FixWallpaper(paper.rig.state);
    EXPECT_EQ(paper.rig.host.bells.size(), 1u);
    EXPECT_EQ(ReadBytes(paper.Paper()), before);
  }
  {
    PaperRig paper(3, "1   ");
    const std::vector<std::uint8_t> before = ReadBytes(paper.Paper());
    // Mapping C: again to the same directory makes the drive write-protected while the file itself
    // stays writable, so this case does not depend on the file's permissions.
    paper.Dos().MapDrive('C', paper.rig.directory.Path().string(), pc::DriveAccess::WriteProtected);
    paper.rig.state.wallpaperNumber = 2;
    FixWallpaper(paper.rig.state);
    EXPECT_EQ(paper.rig.host.bells.size(), 1u);
    EXPECT_EQ(ReadBytes(paper.Paper()), before);
  }
}

TEST(FixWallpaperFailureTest, WithoutAWholeFirstRecordTheFileIsNeitherCreatedNorLengthened) {
  {
    PaperRig paper(-1);  // no PAPER.ICN
    paper.rig.state.wallpaperNumber = 1;  // as New Wallpaper leaves it
    FixWallpaper(paper.rig.state);
    EXPECT_EQ(paper.rig.host.bells.size(), 1u);
    EXPECT_FALSE(fs::exists(paper.Paper()));
  }
  // Neither size holds a whole record. Writing at byte 551 of such a file would stretch it, so the
  // first record has to be read in full before anything is written.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}}) {
    PaperRig paper(-1);
    testing::WriteBytes(paper.Paper(), std::vector<std::uint8_t>(size, 0x1A));
    paper.rig.state.wallpaperNumber = 1;
    FixWallpaper(paper.rig.state);
    EXPECT_EQ(paper.rig.host.bells.size(), 1u);
    EXPECT_EQ(fs::file_size(paper.Paper()), size);
  }
  {
    // Cut short by someone else after start-up, when it still held a tile.
    PaperRig paper(1, "1   ");
    std::vector<std::uint8_t> cut = ReadBytes(paper.Paper());
    // At 300 bytes the file ends before the choice field at 551. The count in the state is still
    // 1, so only a fresh read of the record can reveal the cut.
    cut.resize(300);
    testing::WriteBytes(paper.Paper(), cut);
    // The number is within the count known from start-up, so the refusal has to come from the file
    // and not from a range check.
    paper.rig.state.wallpaperNumber = 1;
    FixWallpaper(paper.rig.state);
    EXPECT_EQ(paper.rig.host.bells.size(), 1u);
    EXPECT_EQ(ReadBytes(paper.Paper()), cut);
  }
}

TEST(FixWallpaperTest, ANumberOfFiveDigitsKeepsItsFirstFour) {
  PaperRig paper(1, "1   ");
  const std::vector<std::uint8_t> before = ReadBytes(paper.Paper());
  // The number is far above the count of 1 and has five digits for a field of four. The fifth
  // digit must not land in byte 555, just past the field.
  paper.rig.state.wallpaperNumber = 12345;
  FixWallpaper(paper.rig.state);
  EXPECT_EQ(ReadBytes(paper.Paper()), WithChoice(before, "1234"));
}

// --- Random Paper ---------------------------------------------------------------------

struct RandomRig : PaperRig {
  explicit RandomRig(int count, std::string_view choice) : PaperRig(count, choice) {
    // Sixty records need two pages, 56 and 4, which differs from the single icon and page set
    // below.
    testing::WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 60);
    rig.state.menuPath = "C:\\MAIN.MNU";
    // The counts, page and slot start out of date on purpose, so the expected values can only come
    // from validating the menu file again.
    rig.state.page.iconCount = 1;
    rig.state.page.pageCount = 1;
    rig.state.page.currentPage = 2;
    rig.state.page.selectedSlot = 9;
  }
  void ExpectPageOne() {
    EXPECT_EQ(rig.state.page.iconCount, 60);
    EXPECT_EQ(rig.state.page.pageCount, 2);
    EXPECT_EQ(rig.state.page.currentPage, 1);
    EXPECT_EQ(rig.state.page.selectedSlot, 4);
  }
};

TEST(RandomWallpaperTest, ClearsTheStoredChoiceTakesAWallpaperAtRandomAndReturnsToPageOne) {
  RandomRig paper(7, "2   ");
  const std::vector<std::uint8_t> before = ReadBytes(paper.Paper());
  // The low word is 0x0051; the bit above it must not take part in the seed.
  paper.SetTicks(0x10051);
  paper.rig.state.wallpaperNumber = 2;
  RandomWallpaper(paper.rig.state);
  // Four blanks are the form of no stored choice, so the next start also picks a wallpaper at
  // random.
  EXPECT_EQ(ReadBytes(paper.Paper()), WithChoice(before, "    "));
  // The new number may happen to equal the old one, so the test compares it with the repeated draw
  // and does not demand a change.
  const int want = RandomChoice(0x10051, 7);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, want);
  EXPECT_TRUE(SameTile(paper.rig.state.wallpaperTile, NumberedImage(want)));
  paper.ExpectPageOne();
  EXPECT_TRUE(paper.rig.host.bells.empty());
}

TEST(RandomWallpaperTest, WithOneWallpaperLeavesTheFileAndTheWallpaperButStillReturnsToPageOne) {
  RandomRig paper(1, "1   ");
  const std::vector<std::uint8_t> before = ReadBytes(paper.Paper());
  paper.rig.state.wallpaperNumber = 1;
  RandomWallpaper(paper.rig.state);
  EXPECT_EQ(ReadBytes(paper.Paper()), before);
  EXPECT_EQ(paper.rig.state.wallpaperNumber, 1);
  // With a single wallpaper there is nothing to draw, so its file is not opened. The menu can
  // still be counted, because its size comes from the directory entry without an open.
  EXPECT_EQ(paper.Dos().Calls(fn::kOpen), 0u);
  paper.ExpectPageOne();
}

TEST(RandomWallpaperTest, AFailureReportsNothingAndNeverWritesOutsideTheStoredChoice) {
  // The faults stop the clearing of the choice before the write, at the open, or during the write
  // itself.
  for (const pc::DosFault& fault : {pc::DosFault::Error(fn::kSeek, pc::dos_error::kInvalidHandle),
                                    pc::DosFault::Error(fn::kOpen, pc::dos_error::kAccessDenied),
                                    pc::DosFault::ShortTransfer(fn::kWrite, 1)}) {
    RandomRig paper(3, "2   ");
    const std::vector<std::uint8_t> before = ReadBytes(paper.Paper());
    paper.Dos().InjectFault(fault);
    RandomWallpaper(paper.rig.state);
    // The old choice must survive whole, since a field cleared only in part could read as a
    // different number.
    EXPECT_EQ(ReadBytes(paper.Paper()), before);
    // Unlike Fixed Paper, this command stays silent when it cannot store.
    EXPECT_TRUE(paper.rig.host.bells.empty());
    // The return to page one does not depend on the wallpaper file, so it must happen after each
    // of these failures.
    paper.ExpectPageOne();
  }
}

}  // namespace
}  // namespace kestran
