// The shell's DOS file services: the service frame, the call wrapper, the
// critical-error handler, error recording and each service's failure rules.
#include "desktop/dos_files.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tests/dos/dos_fixture.h"
#include "tests/support/recording_host.h"

namespace kestran::testing {
namespace {

namespace fn = pc::dos_function;
namespace err = pc::dos_error;
namespace code = dos_service_error;

// Exercises the shell's DOS file services on a virtual PC whose drive C: is a temporary host
// directory. Tests lay out files with Put, call a service on State() and judge it by its result,
// by Failed and LastError, and by how often DOS functions were called, which shows whether a bad
// argument was stopped before DOS. Injected faults supply the errors that ordinary files cannot
// produce on demand. SetUp puts a counting handler at this address into vector 24h, so a test can
// tell whether a critical error got past the services. The last two tests cover the string
// functions FindLast and TrimRight, which need no machine.
constexpr FarAddress kOwnHandler{0x2000, 0x0010};

class DosFilesTest : public DosDriveTest {
 protected:
  void SetUp() override {
    // The program's vector 24h before any service: a handler of the test's own,
    // which the services must put back and never let DOS reach.
    Dos().RegisterCriticalErrorHandler(kOwnHandler, [this](pc::CriticalError) {
      ++ownHandlerCalls_;
      return std::uint8_t{3};
    });
    // From here on the vector holds 2000:0010, the value that must be read back after each service
    // in the restore test.
    Dos().SetVector(0x24, kOwnHandler);
  }

  std::int16_t OpenFile(const std::string& name, FileAccess access) {
    // 99 would pass for an open file, so a FileOpen that failed without storing -1 is noticed by
    // the tests that expect -1.
    std::int16_t handle = 99;
    FileOpen(State(), name, handle, access);
    return handle;
  }
  std::uint16_t LastError() { return State().dos.lastDosError; }
  // The comparison is with kTrue itself, so some other non-zero answer from DosFailed would read
  // as success here.
  bool Failed() { return DosFailed(State()) == kTrue; }
  // The counter keeps running through a test, which is why callers note it before a service and
  // compare the difference afterwards.
  std::uint64_t Calls(std::uint8_t function) { return Dos().Calls(function); }

  int ownHandlerCalls_ = 0;
};

// --- Names ---------------------------------------------------------------------

TEST_F(DosFilesTest, NamesOf1To78CharactersReachDosAndLongerOnesDoNot) {
  // "\" + 73 characters + ".MNU" is exactly 78.
  const std::string stem(73, 'L');
  // The host file is in lower case and is asked for in upper case, so finding it also depends on
  // DOS ignoring case. The backslash, the stem and the extension make 1 + 73 + 4 = 78 characters.
  Put(std::string(73, 'l') + ".mnu", "12345");
  const std::string longest = "\\" + stem + ".MNU";
  ASSERT_EQ(longest.size(), 78u);
  Put("a", "abc");

  // The two flags differ for a name of legal length that no file has: DOS is asked and finds
  // nothing. Names of 0, 79 and 200 characters must fail before any DOS open or search.
  struct Case {
    std::string name;
    bool found;
    bool reachesDos;
  };
  const Case cases[] = {
      {"", false, false},
      {"A", true, true},
      {longest, true, true},
      {longest + "X", false, false},
      {"\\" + std::string(77, 'N'), false, true},  // 78, no such file
      {std::string(200, 'N'), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    const std::uint64_t opens = Calls(fn::kOpen);
    const std::int16_t handle = OpenFile(c.name, FileAccess::Read);
    EXPECT_EQ(Calls(fn::kOpen) - opens, c.reachesDos ? 1u : 0u);
    // DOS keeps handles 0 to 4 for the standard devices, so a file opened here gets 5 or higher.
    EXPECT_EQ(handle >= 5, c.found);
    EXPECT_EQ(Failed(), !c.found);
    if (!c.found) {
      EXPECT_EQ(handle, -1);
    }
    if (!c.reachesDos) {
      EXPECT_EQ(LastError(), code::kBadFileName);
    }
    if (c.found) FileClose(State(), handle);

    const std::uint64_t finds = Calls(fn::kFindFirst);
    const std::uint64_t areas = Calls(fn::kSetTransferArea);
    const std::int32_t size = FileSize(State(), c.name);
    EXPECT_EQ(Calls(fn::kFindFirst) - finds, c.reachesDos ? 1u : 0u);
    // FileSize sets the transfer area once for each search, and a refused name causes neither
    // call.
    EXPECT_EQ(Calls(fn::kSetTransferArea) - areas, c.reachesDos ? 1u : 0u);
    EXPECT_EQ(size >= 0, c.found);
    EXPECT_EQ(Failed(), !c.found);
    if (!c.found) {
      EXPECT_EQ(size, -1);
    }
  }
  // The loop only asks for a size of 0 or more; this pins the value, the 5 bytes of "12345".
  EXPECT_EQ(FileSize(State(), longest), 5);
}

// --- FileSize ------------------------------------------------------------------

TEST_F(DosFilesTest, FileSizeFindsEveryKindOfFileButNoDirectory) {
  Put("menus/main.mnu", std::string(555, 'x'));
  // b.mnu is created before a.mnu, so the 1 byte expected for the wildcard names cannot come from
  // the order of creation.
  Put("menus/b.mnu", "bb");
  Put("menus/a.mnu", "a");
  Put(".hidden", "hhh");
  Put("system.sys", "ssss");
  Put("locked.mnu", "lllll");
  MakeReadOnly(Host("locked.mnu"));
  // A DOS search passes over system files unless its attribute mask asks for them, so finding this
  // one shows that FileSize's mask does.
  ASSERT_FALSE(Dos().SetFileAttributes("SYSTEM.SYS", pc::file_attribute::kSystem).carry);
  struct Case {
    const char* name;
    std::int32_t size;
  };
  // A directory gives -1 although it exists. Wildcards are not refused: the pattern goes to the
  // search and the size is that of one match, not a sum, which would be 1 + 2 = 3 for "?.MNU".
  const Case cases[] = {
      {"C:\\MENUS\\MAIN.MNU", 555},
      {"menus\\main.mnu", 555},
      {"MENUS", -1},
      {"C:\\MENUS", -1},
      {".HIDDEN", 3},
      {"SYSTEM.SYS", 4},
      {"LOCKED.MNU", 5},
      {"MENUS\\*.MNU", 1},  // the first match, A.MNU
      {"MENUS\\?.MNU", 1},
      {"MENUS\\NONE.MNU", -1},
      {"NOWHERE\\MAIN.MNU", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileSize(State(), c.name), c.size);
    EXPECT_EQ(Failed(), c.size < 0);
  }
}

TEST_F(DosFilesTest, FileSizeLeavesTheTransferAreaAtTheModulesBuffer) {
  Put("paper.icn", "p");
  EXPECT_EQ(FileSize(State(), "PAPER.ICN"), 1);
  const auto& area = State().dos.transferArea;
  EXPECT_STREQ(reinterpret_cast<const char*>(area.data() + pc::transfer_area::kName), "PAPER.ICN");
  // A later search without setting the area again still lands in it.
  Put("other.dat", "oo");
  ASSERT_FALSE(Dos().FindFirst("OTHER.DAT", 0x27).carry);
  EXPECT_STREQ(reinterpret_cast<const char*>(area.data() + pc::transfer_area::kName), "OTHER.DAT");
}

// --- FileOpen ------------------------------------------------------------------

TEST_F(DosFilesTest, AReadOnlyFileOpensForReadingOnly) {
  Put("menu.mnu", "record");
  MakeReadOnly(Host("menu.mnu"));
  // ReadWrite must fail outright and not fall back to reading, since the caller would otherwise
  // learn of it only at its first write.
  EXPECT_EQ(OpenFile("MENU.MNU", FileAccess::ReadWrite), -1);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(LastError(), err::kAccessDenied);

  const std::int16_t handle = OpenFile("MENU.MNU", FileAccess::Read);
  ASSERT_GE(handle, 5);
  EXPECT_FALSE(Failed());
  std::string buffer(6, ' ');
  FileReadString(State(), handle, buffer);
  EXPECT_FALSE(Failed());
  EXPECT_EQ(buffer, "record");
  FileWriteBlock(State(), handle, "x");  // read access only
  EXPECT_TRUE(Failed());
  // The refused write leaves the handle usable: closing it succeeds and replaces the recorded
  // failure.
  FileClose(State(), handle);
  EXPECT_FALSE(Failed());
}

TEST_F(DosFilesTest, ReadWriteOpensForWriting) {
  Put("paper.icn", "0123456789");
  const std::int16_t handle = OpenFile("PAPER.ICN", FileAccess::ReadWrite);
  ASSERT_GE(handle, 5);
  // Offsets count from 0, so "ab" replaces the characters 6 and 7 and the rest of the file stays.
  FileSeek(State(), handle, 6);
  FileWriteBlock(State(), handle, "ab");
  EXPECT_FALSE(Failed());
  FileClose(State(), handle);
  EXPECT_EQ(ReadHostFile(Host("paper.icn")), "012345ab89");
}

TEST_F(DosFilesTest, AWriteProtectedDriveFailsReadWriteWithoutAPrompt) {
  RecordingHost host(Machine());
  Put("floppy/menu.mnu", "m");
  ASSERT_TRUE(Dos().MapDrive('A', Host("floppy").string(), pc::DriveAccess::WriteProtected));
  EXPECT_EQ(OpenFile("A:\\MENU.MNU", FileAccess::ReadWrite), -1);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(LastError(), err::kWriteProtected);  // critical code 0, kept non-zero
  // Write protection stops only access that includes writing; the same file on the same drive
  // still opens for reading.
  const std::int16_t handle = OpenFile("A:\\MENU.MNU", FileAccess::Read);
  EXPECT_GE(handle, 5);
  EXPECT_FALSE(Failed());
  EXPECT_EQ(ownHandlerCalls_, 0);
  EXPECT_TRUE(host.lines.empty());
}

TEST_F(DosFilesTest, ADriveThatIsNotReadyFailsFileOpenWithoutAPrompt) {
  RecordingHost host(Machine());
  Put("menu.mnu", "m");
  Dos().InjectFault(pc::DosFault::Critical(fn::kOpen, pc::CriticalError::DriveNotReady));
  EXPECT_EQ(OpenFile("MENU.MNU", FileAccess::Read), -1);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(LastError(), err::kDriveNotReady);
  // The flag is already back at 0 when FileOpen returns. The failure lives on in lastDosError, and
  // the next service does not start with a stale flag.
  EXPECT_EQ(State().dos.criticalErrorFlag, 0);
  EXPECT_EQ(ownHandlerCalls_, 0);
  EXPECT_TRUE(host.lines.empty());
  // The handler answered "ignore", so DOS handed back no error and no
  // handle; only the flag made the service fail. Nothing stays open.
  EXPECT_EQ(OpenFile("MENU.MNU", FileAccess::Read), 5);
}

TEST_F(DosFilesTest, AccessDeniedIsExplainedByTheExtendedErrorOnDos3) {
  Put("menu.mnu", "m");
  struct Case {
    std::uint8_t major;
    std::uint16_t extended;
    std::uint16_t recorded;
    std::uint64_t extendedErrorCalls;
  };
  // An access-denied error is replaced only when the extended error is a sharing or lock
  // violation. Any other extended code, such as drive not ready, is asked for but dropped, and the
  // plain access denied stays.
  const Case cases[] = {
      {6, err::kSharingViolation, err::kSharingViolation, 1},
      {3, err::kLockViolation, err::kLockViolation, 1},
      {6, err::kAccessDenied, err::kAccessDenied, 1},
      {6, err::kDriveNotReady, err::kAccessDenied, 1},
      {2, err::kSharingViolation, err::kAccessDenied, 0},  // DOS 2 has no extended error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + " " + std::to_string(c.extended));
    // The version has to be set before the call, because the service reads it as it starts and
    // decides by it whether to ask for the extended error.
    Dos().SetVersion({c.major, 0});
    Dos().InjectFault(pc::DosFault::Error(fn::kOpen, err::kAccessDenied, c.extended));
    const std::uint64_t asked = Calls(fn::kExtendedError);
    EXPECT_EQ(OpenFile("MENU.MNU", FileAccess::ReadWrite), -1);
    EXPECT_EQ(LastError(), c.recorded);
    EXPECT_EQ(Calls(fn::kExtendedError) - asked, c.extendedErrorCalls);
  }
}

// --- Recording errors and the critical-error handler --------------------------------

TEST_F(DosFilesTest, DosErrorsAboveTwentyOneAreKeptAsTwentyOne) {
  Put("data.bin", "0123");
  const std::int16_t handle = OpenFile("DATA.BIN", FileAccess::Read);
  struct Case {
    std::uint16_t error;
    std::uint16_t recorded;
  };
  // The limit in the test's name is hexadecimal: 0x21, decimal 33, is the highest code kept. 0x21
  // itself passes unchanged, while 0x22 and 0xFFFF are both recorded as 0x21.
  const Case cases[] = {{err::kAccessDenied, 5}, {0x21, 0x21}, {0x22, 0x21}, {err::kFailOnCriticalError, 0x21},
                        {0xFFFF, 0x21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Dos().InjectFault(pc::DosFault::Error(fn::kRead, c.error));
    std::string buffer(2, ' ');
    FileReadString(State(), handle, buffer);
    EXPECT_EQ(LastError(), c.recorded);
    EXPECT_TRUE(Failed());
  }
}

TEST_F(DosFilesTest, TheCriticalErrorHandlerRecordsWhatHappened) {
  Put("data.bin", "0123");
  struct Case {
    std::uint8_t major;
    pc::DosFault fault;
    std::uint16_t recorded;
  };
  // DOS numbers critical errors from 0 and the matching error codes from 13h, so a read fault,
  // 0Bh, is recorded as 1Eh. An invalid disk change, 0Fh, would come to 22h and is held at 21h by
  // the same limit as other errors.
  const Case cases[] = {
      {6, pc::DosFault::Critical(fn::kRead, pc::CriticalError::DriveNotReady), err::kDriveNotReady},
      {6, pc::DosFault::Critical(fn::kRead, pc::CriticalError::WriteProtected), err::kWriteProtected},
      {6, pc::DosFault::Critical(fn::kRead, pc::CriticalError::ReadFault), 0x1E},
      {6, pc::DosFault::Critical(fn::kRead, pc::CriticalError::InvalidDiskChange), 0x21},
      {6, pc::DosFault::SharingViolation(fn::kRead), err::kSharingViolation},
      {3, [] {
         pc::DosFault lock = pc::DosFault::Critical(fn::kRead, pc::CriticalError::GeneralFailure);
         // From DOS 3 on a lock violation in the extended error wins over the general failure that
         // the handler was called with, so the fault needs both codes.
         lock.extendedError = err::kLockViolation;
         return lock;
       }(),
       err::kLockViolation},
      {2, pc::DosFault::SharingViolation(fn::kRead), err::kGeneralFailure},  // DOS 2: the code as it came
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + " " + std::to_string(c.recorded));
    Dos().SetVersion({c.major, 0});
    const std::int16_t handle = OpenFile("DATA.BIN", FileAccess::Read);
    Dos().InjectFault(c.fault);
    std::string buffer(4, ' ');
    const std::uint64_t asked = Calls(fn::kExtendedError);
    FileReadString(State(), handle, buffer);
    EXPECT_EQ(LastError(), c.recorded);
    // The handler asks once for the extended error on DOS 3 and later, even when the answer does
    // not change what is recorded.
    EXPECT_EQ(Calls(fn::kExtendedError) - asked, c.major >= 3 ? 1u : 0u);
    EXPECT_TRUE(Failed());
    EXPECT_EQ(State().dos.criticalErrorFlag, 0);
    EXPECT_EQ(buffer, "    ");  // "ignore" moved nothing
    // The close must succeed after the failed read, which shows that the error neither closed the
    // file nor stays behind for the next round.
    FileClose(State(), handle);
    EXPECT_FALSE(Failed());
  }
  EXPECT_EQ(ownHandlerCalls_, 0);
}

TEST_F(DosFilesTest, ACriticalErrorLeavesTheServiceAtOnce) {
  Put("data.bin", "0123456789");
  const std::int16_t handle = OpenFile("DATA.BIN", FileAccess::Read);
  Dos().InjectFault(pc::DosFault::Critical(fn::kSeek, pc::CriticalError::SeekError));
  std::array<std::uint8_t, 5> block{};
  const std::uint64_t reads = Calls(fn::kRead);
  // Record 2 of 5 bytes starts at offset 5, so the service seeks before it reads and the fault
  // strikes that seek. Reading on regardless would fetch bytes from the wrong place.
  FileReadBlock(State(), handle, block.data(), 2, 5);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(LastError(), 0x19);
  EXPECT_EQ(Calls(fn::kRead), reads);  // the read after the seek never happened
}

TEST_F(DosFilesTest, TheHandlerIsInstalledOnlyWhileAServiceRunsAndRestoredOnEveryWayOut) {
  Put("data.bin", "0123456789");
  Put("dir/x", "x");
  const std::int16_t handle = OpenFile("DATA.BIN", FileAccess::Read);
  // Rows run in order on the same open handle. The result of a row without a fault is not checked,
  // only the handling of the vector; "write", for instance, uses a handle opened for reading.
  struct Case {
    const char* what;
    std::uint8_t function;  // where a critical error strikes; 0: no fault
    std::function<void()> run;
  };
  std::string four(4, ' ');
  std::array<std::uint8_t, 4> block{};
  const std::vector<Case> cases = {
      {"open", 0, [&] { OpenFile("DATA.BIN", FileAccess::Read); }},
      {"open, bad name", 0, [&] { OpenFile("", FileAccess::Read); }},
      {"open, not ready", fn::kOpen, [&] { OpenFile("DATA.BIN", FileAccess::Read); }},
      {"open, missing", 0, [&] { OpenFile("NONE", FileAccess::Read); }},
      {"close, standard handle", 0, [&] { FileClose(State(), 2); }},
      {"close, not ready", fn::kClose, [&] { FileClose(State(), 12); }},
      {"read string", 0, [&] { FileReadString(State(), handle, four); }},
      {"read string, empty", 0, [&] { std::string none; FileReadString(State(), handle, none); }},
      {"read string, fault", fn::kRead, [&] { FileReadString(State(), handle, four); }},
      {"read block", 0, [&] { FileReadBlock(State(), handle, block.data(), 1, 4); }},
      {"read block, length 0", 0, [&] { FileReadBlock(State(), handle, block.data(), 1, 0); }},
      {"read block, fault", fn::kRead, [&] { FileReadBlock(State(), handle, block.data(), 1, 4); }},
      {"write", 0, [&] { FileWriteBlock(State(), handle, "x"); }},
      {"write, empty", 0, [&] { FileWriteBlock(State(), handle, ""); }},
      {"write, fault", fn::kWrite, [&] { FileWriteBlock(State(), handle, "x"); }},
      {"seek", 0, [&] { FileSeek(State(), handle, 3); }},
      {"seek, handle 0", 0, [&] { FileSeek(State(), 0, 3); }},
      {"seek, fault", fn::kSeek, [&] { FileSeek(State(), handle, 3); }},
      {"size", 0, [&] { FileSize(State(), "DATA.BIN"); }},
      {"size, bad name", 0, [&] { FileSize(State(), ""); }},
      {"size, fault", fn::kFindFirst, [&] { FileSize(State(), "DATA.BIN"); }},
      {"directory", 0, [&] { CurrentDirectory(State(), ""); }},
      {"directory, invalid", 0, [&] { CurrentDirectory(State(), "Q"); }},
      {"directory, fault", fn::kCurrentDirectory, [&] { CurrentDirectory(State(), ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.function != 0) Dos().InjectFault(pc::DosFault::Critical(c.function, pc::CriticalError::DriveNotReady));
    const std::uint64_t sets = Calls(fn::kSetVector);
    c.run();
    // A fault that the service never reached would otherwise wait and strike a later row.
    Dos().ClearFaults();
    // The count is 2 for each row, also where the argument is refused before DOS, such as an empty
    // name or handle 2. A way out that skipped the restore would leave the services' handler in
    // the vector.
    EXPECT_EQ(Calls(fn::kSetVector) - sets, 2u);  // installed, then restored
    const FarAddress vector = Dos().GetVector(0x24);
    EXPECT_EQ(vector.segment, kOwnHandler.segment);
    EXPECT_EQ(vector.offset, kOwnHandler.offset);
    if (c.function != 0) {
      EXPECT_TRUE(Failed());
      EXPECT_EQ(LastError(), err::kDriveNotReady);
    }
  }
  EXPECT_EQ(ownHandlerCalls_, 0);
}

TEST_F(DosFilesTest, EveryServiceReadsTheVersionAndStartsWithACleanError) {
  Put("data.bin", "0123");
  // A failure comes first, so that the clean result below shows the old error being wiped and not
  // merely absent.
  FileSize(State(), "NONE");
  ASSERT_TRUE(Failed());
  Dos().SetVersion({5, 0});
  const std::uint64_t versions = Calls(fn::kGetVersion);
  EXPECT_EQ(FileSize(State(), "DATA.BIN"), 4);
  EXPECT_FALSE(Failed());
  // The version was changed while the machine was running, so the 5 can only have been read by
  // this service and not kept from an earlier one.
  EXPECT_EQ(State().dos.dosMajorVersion, 5);
  EXPECT_EQ(Calls(fn::kGetVersion) - versions, 1u);
}

TEST_F(DosFilesTest, DosFailedTellsAboutTheLastServiceOnly) {
  FileSize(State(), "NONE");
  EXPECT_TRUE(Failed());
  EXPECT_TRUE(Failed());  // asking does not clear it
  // TrimRight and FindLast take no shell state, so the failure recorded before them must still be
  // there afterwards.
  EXPECT_EQ(TrimRight("a  "), "a");
  EXPECT_EQ(FindLast(-1, "abc", "b"), 2);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(CurrentDirectory(State(), ""), "\\");
  EXPECT_FALSE(Failed());
}

// --- FileClose, FileSeek ------------------------------------------------------------

TEST_F(DosFilesTest, FileCloseRefusesTheStandardHandlesAndBadOnes) {
  Put("data.bin", "0123");
  const std::int16_t handle = OpenFile("DATA.BIN", FileAccess::Read);
  struct Case {
    std::int16_t handle;
    bool reachesDos;
    std::uint16_t error;
  };
  // The order of the rows matters: the open handle is closed successfully first and is invalid the
  // second time. Handles 0 to 4 are refused before DOS, while negative ones are passed on and DOS
  // rejects them.
  const Case cases[] = {
      {0, false, code::kStandardHandle}, {1, false, code::kStandardHandle}, {2, false, code::kStandardHandle},
      {3, false, code::kStandardHandle}, {4, false, code::kStandardHandle}, {-1, true, err::kInvalidHandle},
      {-32768, true, err::kInvalidHandle}, {handle, true, 0},              {handle, true, err::kInvalidHandle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    const std::uint64_t closes = Calls(fn::kClose);
    FileClose(State(), c.handle);
    EXPECT_EQ(Calls(fn::kClose) - closes, c.reachesDos ? 1u : 0u);
    EXPECT_EQ(LastError(), c.error);
  }
  // The standard devices are still open.
  std::array<std::uint8_t, 1> byte{};
  EXPECT_FALSE(Dos().Read(0, byte).carry);
}

TEST_F(DosFilesTest, FileSeekRefusesHandle0AndGoesBeyondTheEnd) {
  Put("data.bin", "0123");
  const std::int16_t handle = OpenFile("DATA.BIN", FileAccess::Read);
  const std::uint64_t seeks = Calls(fn::kSeek);
  // Of the standard handles only 0 is tried here; it must fail without a DOS seek.
  FileSeek(State(), 0, 2);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(Calls(fn::kSeek), seeks);

  // Moving past the end of this 4-byte file is no error in itself. It shows only at the next read,
  // which gets 0 of 1 bytes and fails as a short transfer.
  FileSeek(State(), handle, 1000);
  EXPECT_FALSE(Failed());
  std::string buffer(1, ' ');
  FileReadString(State(), handle, buffer);  // nothing there
  EXPECT_TRUE(Failed());
  EXPECT_EQ(LastError(), code::kShortTransfer);

  // The offset is taken from the start of the file and not from the position at 1000, so the next
  // byte read is the "2".
  FileSeek(State(), handle, 2);
  FileReadString(State(), handle, buffer);
  EXPECT_EQ(buffer, "2");
  FileSeek(State(), -1, 0);
  EXPECT_EQ(LastError(), err::kInvalidHandle);
}

// --- Reading and writing --------------------------------------------------------------

TEST_F(DosFilesTest, FileReadBlockReadsWholeRecordsOnly) {
  std::string bytes;
  for (int i = 0; i < 25; ++i) bytes += static_cast<char>('a' + i);  // 2.5 records of 10
  Put("menu.mnu", bytes);
  const std::int16_t handle = OpenFile("MENU.MNU", FileAccess::Read);
  // Records count from 1 and begin at record * length - length, so record 5 of 5 bytes begins at
  // offset 20, the letter u. The length belongs to the call and not to the file, which is why one
  // file can be read in records of 10, 5 and 16 bytes.
  struct Case {
    std::uint32_t record;
    std::uint16_t length;
    bool ok;
    std::string expected;  // the buffer afterwards, '.' where nothing arrived
  };
  const Case cases[] = {
      {1, 10, true, "abcdefghij"},
      {2, 10, true, "klmnopqrst"},
      {3, 10, false, "uvwxy....."},  // partly beyond the end: what was there arrives
      {4, 10, false, ".........."},
      {0, 10, false, ".........."},  // record 0 lies 10 bytes below 4 GB
      {5, 5, true, "uvwxy"},
      {0x10000001u, 16, true, "abcdefghijklmnop"},  // r * L - L modulo 2^32 is byte 0, not 4 GB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    std::string buffer(c.length, '.');
    FileReadBlock(State(), handle, buffer.data(), c.record, c.length);
    EXPECT_EQ(!Failed(), c.ok);
    EXPECT_EQ(buffer, c.expected);
  }
  // Seeks and reads are counted together: a length of 0 must fail before either, with the file
  // position untouched.
  const std::uint64_t calls = Calls(fn::kSeek) + Calls(fn::kRead);
  std::array<std::uint8_t, 1> none{};
  FileReadBlock(State(), handle, none.data(), 1, 0);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(Calls(fn::kSeek) + Calls(fn::kRead), calls);
}

TEST_F(DosFilesTest, FileReadStringFillsTheWholeBufferOrFails) {
  // 551 filler bytes and 4 characters make 555, so a seek to 551 leaves exactly the four
  // characters to read.
  Put("paper.icn", std::string(551, 'r') + "12  ");
  const std::int16_t handle = OpenFile("PAPER.ICN", FileAccess::Read);
  FileSeek(State(), handle, 551);
  std::string choice(4, ' ');
  FileReadString(State(), handle, choice);
  EXPECT_FALSE(Failed());
  EXPECT_EQ(choice, "12  ");

  // Only 2 of the 4 bytes wanted are left from here: the two blanks arrive and the dots behind
  // them stay.
  FileSeek(State(), handle, 553);
  std::string longer(4, '.');
  FileReadString(State(), handle, longer);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(longer, "  ..");  // a short read leaves what it read

  FileSeek(State(), handle, 0);
  // Here the file has enough bytes but DOS reports only 3 moved. The service must judge by the
  // count returned, since DOS signals no error for a short read.
  Dos().InjectFault(pc::DosFault::ShortTransfer(fn::kRead, 3));
  std::string cut(4, '.');
  FileReadString(State(), handle, cut);
  EXPECT_TRUE(Failed());
  EXPECT_EQ(cut, "rrr.");

  const std::uint64_t reads = Calls(fn::kRead);
  std::string empty;
  FileReadString(State(), handle, empty);
  EXPECT_TRUE(Failed());
  // An empty buffer has a code of its own, apart from the short transfer, and causes no DOS read.
  EXPECT_EQ(LastError(), code::kNothingToMove);
  EXPECT_EQ(Calls(fn::kRead), reads);
}

TEST_F(DosFilesTest, FileWriteBlockWritesEveryByteOrFails) {
  Put("paper.icn", "....");
  const std::int16_t handle = OpenFile("PAPER.ICN", FileAccess::ReadWrite);
  FileWriteBlock(State(), handle, "12");
  EXPECT_FALSE(Failed());

  // DOS takes only the first of the two bytes. The service reports the failure but does not undo
  // the "a", which is why the file ends up as "12a.".
  Dos().InjectFault(pc::DosFault::ShortTransfer(fn::kWrite, 1));
  FileWriteBlock(State(), handle, "ab");
  EXPECT_TRUE(Failed());
  EXPECT_EQ(LastError(), code::kShortTransfer);

  const std::uint64_t writes = Calls(fn::kWrite);
  // To DOS a write of 0 bytes means cutting the file off at the current position. That is 3 here,
  // so passing the empty string on would lose the final dot.
  FileWriteBlock(State(), handle, "");
  EXPECT_TRUE(Failed());
  EXPECT_EQ(Calls(fn::kWrite), writes);
  FileClose(State(), handle);
  EXPECT_EQ(ReadHostFile(Host("paper.icn")), "12a.");
}

// --- Current drive and directory -----------------------------------------------------

TEST_F(DosFilesTest, CurrentDirectoryOfEachDrive) {
  std::filesystem::create_directories(Host("menus/sub"));
  std::filesystem::create_directories(Host("disk/work"));
  ASSERT_TRUE(Dos().MapDrive('D', Host("disk").string()));
  ASSERT_FALSE(Dos().SetCurrentDirectory("\\MENUS\\SUB").carry);
  // Each drive keeps its own current directory. This changes the one of D: without selecting D:,
  // so the empty drive name below still means C:.
  ASSERT_FALSE(Dos().SetCurrentDirectory("D:\\WORK").carry);
  struct Case {
    std::string drive;
    std::string directory;
  };
  // Only the first character of the argument chooses the drive, in either case, so "C:\\OTHER"
  // gives the current directory of C: and not OTHER. A drive that is not mapped and characters
  // that are no letters fail with an empty string.
  const Case cases[] = {
      {"", "\\MENUS\\SUB"},   {"C", "\\MENUS\\SUB"}, {"c", "\\MENUS\\SUB"}, {"C:\\OTHER", "\\MENUS\\SUB"},
      {"D", "\\WORK"},        {"d", "\\WORK"},       {"Q", ""},             {"1", ""},
      {std::string(1, '\xC7'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    EXPECT_EQ(CurrentDirectory(State(), c.drive), c.directory);
    EXPECT_EQ(Failed(), c.directory.empty());
  }
  ASSERT_FALSE(Dos().SetCurrentDirectory("\\").carry);
  // The root is returned as a backslash, so an empty result is left to mean failure.
  EXPECT_EQ(CurrentDirectory(State(), "C"), "\\");
}

TEST_F(DosFilesTest, CurrentDriveGivesTheLetterAndClearsTheError) {
  FileSize(State(), "");
  ASSERT_TRUE(Failed());
  EXPECT_EQ(CurrentDrive(State()), 'C');
  EXPECT_FALSE(Failed());
  ASSERT_TRUE(Dos().MapDrive('A', Host("").string()));
  // Drives are numbered from 0 here, so this selects A:.
  Dos().SelectDrive(0);
  // The drive comes back as a character code: 65 is "A".
  EXPECT_EQ(CurrentDrive(State()), 65);
}

// --- FindLast and TrimRight -------------------------------------------------------------

TEST(FindLast, FindsTheLastMatchBeginningAtOrBeforeStart) {
  struct Case {
    std::int16_t start;
    const char* text;
    const char* pattern;
    std::int16_t position;
  };
  // Positions count from 1 and 0 means not found. The search sees the text up to start + n - 1, n
  // being the pattern's length: start 3 with "abc" gives 5, so only "abcab" is searched and the
  // match at 1 wins. -1 must be handled apart from this sum, which would give -1 + 3 - 1 = 1 and
  // leave no room for "abc".
  const Case cases[] = {
      {-1, "C:\\MENUS\\MAIN", "\\", 9},
      {13, "C:\\MENUS\\MAIN", "\\", 9},  // start = the text's length: the whole text
      {8, "C:\\MENUS\\MAIN", "\\", 3},   // an occurrence after start is not found
      {9, "C:\\MENUS\\MAIN", "\\", 9},
      {2, "C:\\MENUS\\MAIN", "\\", 0},
      {-1, "MAIN", "\\", 0},
      {-1, "ab", "abc", 0},  // a pattern longer than the text
      {-1, "abcabc", "abc", 4},
      {3, "abcabc", "abc", 1},
      {4, "abcabc", "abc", 4},
      {-1, "axcayc", "a?c", 4},  // "?" matches any character
      {1, "axcayc", "a?c", 1},
      {-1, "abc", "?", 3},
      {-1, "ABC", "b", 0},  // case matters
      {-1, "abc", "abc", 1},
      {-5, "abcabc", "abc", 4},  // start + n - 1 = -3 wraps high as a 16-bit number: the whole text
      {0, "abcabc", "abc", 0},   // the end limit 2 leaves no room for the pattern
      {100, "abcabc", "abc", 4},   // beyond the text: the whole text
      {-1, "", "a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern + " from " + std::to_string(c.start));
    EXPECT_EQ(FindLast(c.start, c.text, c.pattern), c.position);
  }
}

TEST(TrimRight, RemovesTrailingBlanksAndNulsOnly) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string trimmed;
  };
  // The s suffix keeps the zero bytes that would otherwise end the literals. Blanks and zero bytes
  // are removed from the end in any mixture, but the zero byte before the "C" stays, as do leading
  // blanks and tabs.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"\0\0 \0"s, ""},
      {"  MAIN  ", "  MAIN"},
      {"MAIN\0 \0 "s, "MAIN"},
      {"A B\0C  "s, "A B\0C"s},
      {"\tTAB\t", "\tTAB\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimRight(c.text), c.trimmed);
}

}  // namespace
}  // namespace kestran::testing
