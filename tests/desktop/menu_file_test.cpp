// The icon menu file: validation by size, the page and record arithmetic,
// reading a record, loading a slot, and the short error display.
#include "desktop/menu_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "desktop/dos_files.h"
#include "desktop_rig.h"
#include "fixtures/menu_files.h"
#include "hosts/headless/session.h"
#include "platform/keyboard.h"
#include "platform/usage.h"

namespace kestran {
namespace {

using testing::Canvas;
using testing::DesktopRig;
using testing::NumberedRecord;
using testing::Padding;
using testing::ScreenMatches;
using testing::Speckle;
using testing::SpareByte;
using testing::TemporaryDirectory;
namespace fs = std::filesystem;

constexpr std::int32_t kRecord = 555;

// --- ValidateMenuFile: sizes that pass ---------------------------------------------

struct SizeCase {
  // The name becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  std::uintmax_t size;
  std::int16_t icons;
  std::int16_t pages;
};
// Googletest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes when a test fails.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }


class ValidSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ValidSizeTest, GivesTheIconAndPageCountsAndStartsAtSlotFourOfPageOne) {
  const SizeCase c = GetParam();
  DesktopRig rig;
  testing::WriteFileOfSize(rig.directory.File("MAIN.MNU"), c.size);
  rig.state.menuPath = "C:\\MAIN.MNU";
  // The page and slot start at values validation must replace. Left at 1 and 4, they would let the
  // test pass even if nothing were set.
  rig.state.page.currentPage = 7;
  rig.state.page.selectedSlot = 33;

  // No exit code means validation returned to its caller instead of ending the program.
  ASSERT_EQ(rig.ExitCodeOf([&] { ValidateMenuFile(rig.state); }), std::nullopt);
  EXPECT_EQ(rig.state.page.iconCount, c.icons);
  EXPECT_EQ(rig.state.page.pageCount, c.pages);
  EXPECT_EQ(rig.state.page.currentPage, 1);
  EXPECT_EQ(rig.state.page.selectedSlot, 4);
}

// The icon count is the size divided by 555, cut at 32471, and one spare byte is allowed. Pages
// hold 56 icons and are rounded up: 113 icons fill two pages and put one on a third, and 32471 =
// 579 * 56 + 47 gives 580. A file of one byte has no icons but still one page.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ValidSizeTest,
    ::testing::Values(SizeCase{"OneByteIsNoIconsOnOnePage", 1, 0, 1}, SizeCase{"OneRecord", 555, 1, 1},
                      SizeCase{"OneRecordAndTheSpareByte", 556, 1, 1}, SizeCase{"FiftySixIconsFillOnePage", 555 * 56, 56, 1},
                      SizeCase{"FiftySevenIconsNeedTwoPages", 555 * 57, 57, 2},
                      SizeCase{"HundredTwelveIcons", 555 * 112, 112, 2},
                      SizeCase{"HundredThirteenIcons", 555 * 113 + 1, 113, 3},
                      SizeCase{"TheLastWholeRecordsUnderTheLimit", 555 * 32471, 32471, 580},
                      SizeCase{"ARecordOverTheLimit", 555 * 32472, 32471, 580},
                      SizeCase{"OverTheLimitWithTheSpareByte", 555 * 32472 + 1, 32471, 580},
                      SizeCase{"FarOverTheLimit", 555u * 40000u, 32471, 580}),
    [](const auto& param) { return std::string(param.param.name); });

// --- ValidateMenuFile: files that end the program ------------------------------------

struct BadFileCase {
  const char* name;
  std::function<void(const TemporaryDirectory&)> make;  // what C:\MAIN.MNU is
  // The path handed to the program, which need not name the file that make creates: the case with
  // the long name leaves a valid MAIN.MNU beside it.
  std::string menuPath;
  std::string message;
};
void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }


class BadMenuFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadMenuFileTest, PrintsItsMessageEndsWithTheFatalCodeAndChangesNothingOnDisk) {
  const BadFileCase& c = GetParam();
  TemporaryDirectory directory;
  c.make(directory);
  const fs::path file = directory.File("MAIN.MNU");
  // False for both the missing file and the directory, so the bytes and the time are compared only
  // where there is a regular file to read.
  const bool exists = fs::is_regular_file(file);
  const auto bytesBefore = exists ? testing::ReadBytes(file) : std::vector<std::uint8_t>{};
  const auto timeBefore = exists ? fs::last_write_time(file) : fs::file_time_type{};

  headless::Session session({});
  // Drive C: stands for the temporary directory, so C:\MAIN.MNU is the very file whose bytes and
  // time were noted above.
  session.Machine().DosServices().MapDrive('C', directory.Path().string());
  session.State().menuPath = c.menuPath;
  // If validation wrongly returned, the run would end with 99 instead of the fatal code, and the
  // first check below would fail.
  const common::RunResult result = session.RunCode([](ShellState& state) {
    ValidateMenuFile(state);
    state.machine->DosServices().Exit(99);  // not reached when the file is refused
  });

  EXPECT_EQ(result.exitCode, kFatalExitCode);
  ASSERT_FALSE(session.Host().TextLines().empty());
  EXPECT_EQ(session.Host().TextLines().back(), c.message);
  // A refused file must not even be opened: the decision rests on its directory entry.
  EXPECT_EQ(session.Machine().DosServices().Calls(pc::dos_function::kOpen), 0u);
  EXPECT_EQ(session.Machine().DosServices().Calls(pc::dos_function::kWrite), 1u) << "the message to standard error alone";
  EXPECT_EQ(fs::is_regular_file(file), exists);
  if (exists) {
    EXPECT_EQ(testing::ReadBytes(file), bytesBefore);
    EXPECT_EQ(fs::last_write_time(file), timeBefore);
  }
}

// The size is captured by value because the function returned here runs later, inside the test,
// when this call's parameter is gone.
auto OfSize(std::uintmax_t size) {
  return [size](const TemporaryDirectory& d) { testing::WriteFileOfSize(d.File("MAIN.MNU"), size); };
}

// The menu's path follows this text directly, so the blank after the comma belongs to it. The
// message for an invalid file stands alone.
const std::string kNotFound = "ERROR! Invalid filename or disk full, ";
const std::string kInvalid = "ERROR! Invalid icon file.";

// A file that is absent, empty, a directory or unreachable by its name is told as not found. One
// that exists is invalid when its size leaves a remainder above 1: 557 = 555 + 2 leaves 2, and 554
// leaves 554. The path with 72 letters is 79 characters long.
INSTANTIATE_TEST_SUITE_P(
    Files, BadMenuFileTest,
    ::testing::Values(
        BadFileCase{"Missing", [](const TemporaryDirectory&) {}, "C:\\MAIN.MNU", kNotFound + "C:\\MAIN.MNU"},
        BadFileCase{"Empty", OfSize(0), "C:\\MAIN.MNU", kNotFound + "C:\\MAIN.MNU"},
        BadFileCase{"ADirectory", [](const TemporaryDirectory& d) { fs::create_directory(d.File("MAIN.MNU")); },
                    "C:\\MAIN.MNU", kNotFound + "C:\\MAIN.MNU"},
        BadFileCase{"NameTooLongForTheFileServices", OfSize(555), "C:\\" + std::string(72, 'A') + ".MNU",
                    kNotFound + "C:\\" + std::string(72, 'A') + ".MNU"},
        BadFileCase{"TwoSpareBytes", OfSize(557), "C:\\MAIN.MNU", kInvalid},
        BadFileCase{"NotEvenOneRecord", OfSize(554), "C:\\MAIN.MNU", kInvalid},
        BadFileCase{"ThreeRecordsAndTwoBytes", OfSize(555 * 3 + 2), "C:\\MAIN.MNU", kInvalid},
        // The limit itself is 32,471 records and 445 bytes: the remainder is tested first.
        BadFileCase{"TheLimitItself", OfSize(18021850), "C:\\MAIN.MNU", kInvalid},
        BadFileCase{"OverTheLimitAndNotWholeRecords", OfSize(555 * 32472 + 2), "C:\\MAIN.MNU", kInvalid}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ValidateMenuFileTest, TakesTheSizeFromTheDirectoryEntryWithoutOpeningTheFile) {
  DesktopRig rig;
  // This is 22,200,000 bytes, so the count must be cut to 32471 as well as taken without a read.
  testing::WriteFileOfSize(rig.directory.File("BIG.MNU"), 555 * 40000);
  rig.state.menuPath = "C:\\BIG.MNU";
  const pc::Dos& dos = rig.machine.DosServices();
  ValidateMenuFile(rig.state);
  EXPECT_EQ(rig.state.page.iconCount, 32471);
  EXPECT_EQ(dos.Calls(pc::dos_function::kOpen), 0u);
  EXPECT_EQ(dos.Calls(pc::dos_function::kRead), 0u);
  EXPECT_EQ(dos.Calls(pc::dos_function::kFindFirst), 1u);
}

TEST(ValidateMenuFileTest, AReadOnlyMenuFilePasses) {
  DesktopRig rig;
  const fs::path file = rig.directory.File("MAIN.MNU");
  testing::WriteNumberedMenu(file, 3);
  // Without write permission for anyone, validation passes only if it asks for no write access.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  rig.state.menuPath = "C:\\MAIN.MNU";
  ValidateMenuFile(rig.state);
  EXPECT_EQ(rig.state.page.iconCount, 3);
}

// --- Page and record arithmetic ---------------------------------------------------

TEST(RecordOfSlotTest, CountsFiftySixRecordsAPageFromSlotFour) {
  struct Case {
    std::int16_t page;
    SlotId slot;
    std::uint32_t record;
  };
  // The record is (page - 1) * 56 + slot - 3: page 3, slot 5 gives 112 + 2 = 114. The last menu
  // record is page 580, slot 50, since 579 * 56 + 47 = 32471. Slot 59 there gives 32480, so the
  // arithmetic sets no upper bound and callers must compare with the icon count themselves.
  const Case cases[] = {{1, 4, 1}, {1, 59, 56}, {2, 4, 57}, {3, 4, 113}, {3, 5, 114}, {580, 4, 32425}, {580, 50, 32471},
                        {580, 59, 32480}};
  for (const Case& c : cases) EXPECT_EQ(RecordOfSlot(c.page, c.slot), c.record) << c.page << "/" << c.slot;
}

// --- ReadIconRecord ---------------------------------------------------------------

class ReadIconRecordTest : public ::testing::Test {
 protected:
  // The file holds three records and a spare byte, 1666 bytes in all, and stays open for the whole
  // test, so successive reads share one file position.
  ReadIconRecordTest() {
    testing::WriteNumberedMenu(rig.directory.File("MAIN.MNU"), 3, SpareByte::Yes);
    FileOpen(rig.state, "C:\\MAIN.MNU", handle, FileAccess::Read);
  }
  // This body runs before the members are destroyed, so the rig is still alive when the handle is
  // closed through it.
  ~ReadIconRecordTest() override { FileClose(rig.state, handle); }

  DesktopRig rig;
  std::int16_t handle = -1;
};

TEST_F(ReadIconRecordTest, ReadsTheWholeRecordAtItsPlaceInAnyOrder) {
  // Reading 3, 1, 2 forces a move backwards and a move forwards. A read that merely went on from
  // the last position would give the wrong record.
  for (const int r : {3, 1, 2}) {
    ASSERT_EQ(ReadIconRecord(rig.state, handle, static_cast<std::uint32_t>(r)), kTrue) << r;
    const IconRecord expected = NumberedRecord(r);
    EXPECT_EQ(std::memcmp(&rig.state.recordBuffer, &expected, IconRecord::kSize), 0) << r;
  }
}

TEST_F(ReadIconRecordTest, ARecordNotWhollyInTheFileFails) {
  // Record 4 would start at the spare byte; record 0 would lie before the file.
  for (const std::uint32_t r : {4u, 5u, 0u, 0xFFFFFFFFu}) {
    // Record 4 starts at 3 * 555 = 1665, where one byte remains, so its read comes up short. For
    // 0xFFFFFFFF the offset does not fit in 32 bits, and a wrapped product must not pass for a
    // valid place.
    EXPECT_EQ(ReadIconRecord(rig.state, handle, r), kFalse) << r;
    EXPECT_EQ(DosFailed(rig.state), kTrue) << r;
  }
  // The earlier failures leave the handle usable, because each read finds its own place again.
  EXPECT_EQ(ReadIconRecord(rig.state, handle, 2), kTrue);
}

TEST_F(ReadIconRecordTest, AFailedReadOrSeekOrABadHandleFails) {
  // One byte less than a record counts as a failure, so a partly filled buffer is never reported
  // as a record.
  rig.machine.DosServices().InjectFault(pc::DosFault::ShortTransfer(pc::dos_function::kRead, 554));
  EXPECT_EQ(ReadIconRecord(rig.state, handle, 1), kFalse);
  rig.machine.DosServices().InjectFault(pc::DosFault::Error(pc::dos_function::kSeek, pc::dos_error::kInvalidHandle));
  EXPECT_EQ(ReadIconRecord(rig.state, handle, 1), kFalse);
  rig.machine.DosServices().InjectFault(
      pc::DosFault::Critical(pc::dos_function::kRead, pc::CriticalError::ReadFault));
  EXPECT_EQ(ReadIconRecord(rig.state, handle, 1), kFalse);
  EXPECT_EQ(ReadIconRecord(rig.state, -1, 1), kFalse);
  // Each injected fault is spent on one call, so the same handle and record now succeed.
  EXPECT_EQ(ReadIconRecord(rig.state, handle, 1), kTrue);
}

// --- LoadSlot --------------------------------------------------------------------

TEST(LoadSlotTest, TakesImageLabelTargetAndTheUpperCasePasswordIntoTheSlotsEntry) {
  DesktopRig rig;
  // The password is stored in small letters to show that the change to capitals happens while
  // loading, not in the record.
  rig.state.recordBuffer = testing::MakeRecord(testing::NumberedImage(9), {"LABEL", "CMD /X", "ab"});
  LoadSlot(rig.state, 17);
  // The image goes into the one shared iconImage, not into an entry of the slot, so loading
  // another slot replaces it.
  EXPECT_EQ(std::memcmp(&rig.state.iconImage, &rig.state.recordBuffer.image, TileImage::kSize), 0);
  // Slots start at 4, so slot 17 uses entry 17 - 4 = 13 in all three arrays.
  EXPECT_EQ(rig.state.page.slotLabels[13], testing::Field<20>("LABEL"));
  EXPECT_EQ(rig.state.page.slotTargets[13], testing::Field<15>("CMD /X"));
  EXPECT_EQ(rig.state.page.slotPasswords[13], testing::Field<4>("AB"));
  // Other entries keep what they held.
  EXPECT_EQ(rig.state.page.slotLabels[12], (std::array<char, 20>{}));
}

TEST(LoadSlotTest, OnlyTheLettersAToZOfThePasswordChange) {
  struct Case {
    std::string stored;
    std::string held;
  };
  // The characters beside the letters in ASCII, the backquote before a, the brace after z and the
  // at sign before A, catch a range that is one too wide. The strings with NULs are given a length
  // because a plain literal would end at the first one.
  const Case cases[] = {
      {"az{`", "AZ{`"}, {"Ab1 ", "AB1 "}, {std::string("x\0\0\0", 4), std::string("X\0\0\0", 4)},
      {"\x84\x94z@", "\x84\x94Z@"},  // code page 437 umlauts stay as they are
      {"    ", "    "},
  };
  DesktopRig rig;
  for (const Case& c : cases) {
    std::memcpy(rig.state.recordBuffer.password.data(), c.stored.data(), 4);
    // The highest slot, 59, uses the last entry, 59 - 4 = 55, and every round overwrites it.
    LoadSlot(rig.state, 59);
    // The field has four characters and no terminator, so the length must be given when a string
    // is made from it.
    EXPECT_EQ(std::string(rig.state.page.slotPasswords[55].data(), 4), c.held) << c.stored;
  }
}

TEST(LoadSlotTest, NulPaddingIsKeptForTheReadersToTrim) {
  DesktopRig rig;
  rig.state.recordBuffer = testing::MakeRecord(testing::SolidTile(3), {"ICON", "RUN", "PW", Padding::Nuls});
  LoadSlot(rig.state, 4);
  // The fields are kept at their full width, and trimming must take off NULs as well as blanks
  // before the text is used.
  EXPECT_EQ(TrimRight(std::string(rig.state.page.slotLabels[0].data(), 20)), "ICON");
  EXPECT_EQ(TrimRight(std::string(rig.state.page.slotTargets[0].data(), 15)), "RUN");
  EXPECT_EQ(TrimRight(std::string(rig.state.page.slotPasswords[0].data(), 4)), "PW");
}

// --- ShowFileError ----------------------------------------------------------------

class ShowFileErrorTest : public ::testing::Test {
 protected:
  // A speckled screen makes a stray write visible; on a plain background a pixel set to the same
  // colour would go unnoticed.
  ShowFileErrorTest() { rig.Paint(Speckle); }
  DesktopRig rig;
};

TEST_F(ShowFileErrorTest, WritesTheWordInWhiteOnBlackCellsOverTheClockAndNothingElse) {
  // The expected picture is copied before the call, so everything but the ten cells drawn on it
  // must stay as it was.
  Canvas expected = Canvas::OfScreen(rig.machine);
  // Four blanks follow the word because all ten cells must be covered, or parts of the clock would
  // show beside it. At 8 pixels each, the ten cells from column 2 fill x = 8 to 87.
  expected.CellText("ERROR!    ", 30, 2, colour::kWhite, colour::kBlack);
  ShowFileError(rig.state);
  EXPECT_TRUE(ScreenMatches(rig.machine, expected));
  // The cells run from x = 8 to 87.
  EXPECT_EQ(testing::PixelAt(rig.machine, 7, 470), Speckle(7, 470));
  EXPECT_EQ(testing::PixelAt(rig.machine, 88, 470), Speckle(88, 470));
}

TEST_F(ShowFileErrorTest, SoundsTwelveHundredHertzForOneTickThenPausesASecond) {
  const std::uint32_t start = rig.machine.Ticks();
  ShowFileError(rig.state);
  ASSERT_EQ(rig.host.speaker.size(), 2u);
  EXPECT_TRUE(rig.host.speaker[0].on);
  // Integer division gives 991. The same expression is used here and not a rounded frequency,
  // since the divisor is compared exactly.
  EXPECT_EQ(rig.host.speaker[0].divisor, 1190000 / 1200);
  EXPECT_EQ(rig.host.speaker[1].tick - rig.host.speaker[0].tick, 1u);
  // One second is 18.2 ticks: the pause ends after 18 or 19 of them.
  const std::uint32_t pause = rig.machine.Ticks() - rig.host.speaker[1].tick;
  EXPECT_GE(pause, 18u);
  EXPECT_LE(pause, 19u);
  EXPECT_EQ(rig.host.speaker[0].tick, start);
}

TEST_F(ShowFileErrorTest, AKeyEndsThePauseAndStaysInTheBuffer) {
  // Replacing the idle hook makes the test drive the clock: each idle call moves it one tick, and
  // the key arrives during the fourth.
  rig.host.onIdle = [](pc::Machine& machine, pc::WaitKind, int call) {
    machine.AdvanceTicks(1);
    if (call == 4) machine.Keyboard().KeyPressed(0x1C0D);  // Enter
  };
  ShowFileError(rig.state);
  // A full pause would need 18 or more idle calls at one tick each, so six at most shows that the
  // key cut it short.
  EXPECT_LE(rig.host.idleCalls, 6);
  // The pause only notices the key and leaves it for whoever reads the keyboard next, unlike the
  // wallpaper show, which discards the key that ends it.
  EXPECT_EQ(KeysWaiting(rig.state), 1);
  EXPECT_EQ(PeekKey(rig.state), keys::kEnter);
}

}  // namespace
}  // namespace kestran
