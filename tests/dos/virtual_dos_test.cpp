// The virtual PC's DOS file functions over host files: names, drives,
// attributes, handles, find first, critical errors and injected faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/dos/dos_fixture.h"

namespace kestran::testing {
namespace {

namespace fn = pc::dos_function;
namespace err = pc::dos_error;
namespace attr = pc::file_attribute;

// Makes a single read of at most 256 bytes from wherever the handle's pointer stands, so it
// returns the whole contents only for a short file on a freshly opened handle. The pointer moves
// on and the handle stays open for the caller to close.
std::string ReadAll(pc::Dos& dos, std::uint16_t handle) {
  std::array<std::uint8_t, 256> buffer{};
  const pc::DosResult read = dos.Read(handle, buffer);
  if (read.carry) return "<error>";
  // The result's value is the count of bytes read, so the zeros left in the rest of the buffer
  // stay out of the text.
  return {buffer.begin(), buffer.begin() + read.value};
}

// This is a view of the string's own bytes, not a copy. A temporary made from a literal lives to
// the end of the full expression, so the result may be passed straight to a call but not kept in a
// variable.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The drive number counts from 1 here, with 0 for the current drive: 3 is C: and 4 is D:.
// CurrentDrive and SelectDrive count from 0, where C: is 2. A failure comes back as text with the
// decimal code, such as "<error 15>", so a test can compare either outcome with one string.
std::string DirectoryOf(pc::Dos& dos, std::uint8_t drive) {
  // Room for the 63 characters a DOS directory may have and the closing NUL, at which the returned
  // string ends.
  std::array<char, 64> buffer{};
  const pc::DosResult result = dos.CurrentDirectory(drive, buffer);
  if (result.carry) return "<error " + std::to_string(result.value) + ">";
  return buffer.data();
}

class VirtualDosTest : public DosDriveTest {};

// --- Names -----------------------------------------------------------------------

struct NameCase {
  const char* name;
  bool opens;
  std::uint16_t error;  // when it does not open
  // The text differs between the files, so it shows which one a name reached, not just that
  // something opened.
  const char* contents;
};

// The files are stored in lower and mixed case while most names ask in upper case. A missing or
// wrong directory on the way gives kPathNotFound. A last part that matches nothing gives
// kFileNotFound, and one that names a directory gives kAccessDenied.
TEST_F(VirtualDosTest, NamesResolveCaseInsensitivelyInsideTheDrive) {
  Put("menus/Main.mnu", "main");
  Put("menus/plain", "plain");
  Put("top.txt", "top");
  const NameCase cases[] = {
      {"C:\\MENUS\\MAIN.MNU", true, 0, "main"},
      {"c:\\menus\\main.mnu", true, 0, "main"},
      {"MENUS\\MAIN.MNU", true, 0, "main"},  // relative to the root, the current directory
      {"C:MENUS/MAIN.MNU", true, 0, "main"},
      {"\\MENUS\\..\\TOP.TXT", true, 0, "top"},
      {"\\..\\..\\TOP.TXT", true, 0, "top"},  // ".." at the root stays there
      {"..\\TOP.TXT", true, 0, "top"},
      {"\\MENUS\\.\\MAIN.MNU", true, 0, "main"},
      {"C:\\MENUS\\PLAIN.", true, 0, "plain"},  // a dot and nothing after it: no extension
      {"\\MENUS.\\MAIN.MNU", true, 0, "main"},
      {"\\MENUS\\PLAIN..", false, err::kFileNotFound, ""},
      {"\\MENUS\\MAIN.MNU.", false, err::kFileNotFound, ""},
      {"\\NOPE\\MAIN.MNU", false, err::kPathNotFound, ""},
      {"\\TOP.TXT\\MAIN.MNU", false, err::kPathNotFound, ""},  // a file is no directory
      {"\\MENUS\\NOPE.MNU", false, err::kFileNotFound, ""},
      {"\\MENUS", false, err::kAccessDenied, ""},  // a directory
      {"\\M?NUS\\MAIN.MNU", false, err::kPathNotFound, ""},
      {"\\MENUS\\MAIN.*", false, err::kFileNotFound, ""},
      {"D:\\TOP.TXT", false, err::kPathNotFound, ""},  // no drive D:
      {"", false, err::kFileNotFound, ""},
      {"C:\\", false, err::kFileNotFound, ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pc::DosResult opened = Dos().Open(c.name, 0);
    // The value is a handle without carry and an error code with it, so a wrong carry must end the
    // test before the value is read as the wrong one of the two.
    ASSERT_EQ(opened.carry, !c.opens);
    if (!c.opens) {
      EXPECT_EQ(opened.value, c.error);
      continue;
    }
    EXPECT_EQ(ReadAll(Dos(), opened.value), c.contents);
    EXPECT_FALSE(Dos().Close(opened.value).carry);
  }
}

// The three names differ only in case, so the test needs a host file system that keeps them as
// three files. "Data.Txt" equals none of them: it differs from "Data.txt" in the capital T of the
// extension.
TEST_F(VirtualDosTest, AnExactSpellingWinsOverOtherCases) {
  Put("Data.txt", "mixed");
  Put("DATA.TXT", "upper");
  Put("data.txt", "lower");
  const pc::DosResult upper = Dos().Open("DATA.TXT", 0);
  EXPECT_EQ(ReadAll(Dos(), upper.value), "upper");
  const pc::DosResult other = Dos().Open("Data.Txt", 0);
  EXPECT_EQ(ReadAll(Dos(), other.value), "lower");  // no exact match: the lower-case spelling next
}

// A link that leaves the drive gives the same errors as a name that is not there: kFileNotFound
// when it is the last part, kPathNotFound when it is a directory on the way. A link that stays
// inside opens as the file it points at.
TEST_F(VirtualDosTest, SymbolicLinksOutOfTheDriveDoNotExist) {
  TemporaryDirectory outside;
  WriteHostFile(outside.Path() / "secret.txt", "secret");
  Put("inside.txt", "inside");
  std::filesystem::create_symlink(outside.Path() / "secret.txt", Host("out.txt"));
  std::filesystem::create_directory_symlink(outside.Path(), Host("outdir"));
  std::filesystem::create_symlink(Host("inside.txt"), Host("alias.txt"));

  EXPECT_EQ(Dos().Open("OUT.TXT", 0).value, err::kFileNotFound);
  EXPECT_EQ(Dos().Open("OUTDIR\\SECRET.TXT", 0).value, err::kPathNotFound);
  std::array<std::uint8_t, pc::transfer_area::kSize> area{};
  Dos().SetTransferArea(area);
  // The pattern fits both OUT.TXT and OUTDIR, and mask 0x37 holds the hidden, system and directory
  // bits. The mask therefore excludes neither entry, and finding nothing means the search itself
  // leaves the links out.
  EXPECT_TRUE(Dos().FindFirst("OUT*.*", 0x37).carry);
  const pc::DosResult alias = Dos().Open("ALIAS.TXT", 0);
  ASSERT_FALSE(alias.carry);
  EXPECT_EQ(ReadAll(Dos(), alias.value), "inside");
}

// --- Open and access ------------------------------------------------------------

TEST_F(VirtualDosTest, WriteAccessToAReadOnlyFileIsDenied) {
  Put("normal.txt", "n");
  Put("locked.txt", "l");
  MakeReadOnly(Host("locked.txt"));
  struct Case {
    const char* name;
    std::uint8_t mode;
    bool carry;
    std::uint16_t error;
  };
  const Case cases[] = {
      {"NORMAL.TXT", 0, false, 0}, {"NORMAL.TXT", 1, false, 0}, {"NORMAL.TXT", 2, false, 0},
      {"LOCKED.TXT", 0, false, 0}, {"LOCKED.TXT", 1, true, err::kAccessDenied},
      {"LOCKED.TXT", 2, true, err::kAccessDenied},
      {"NORMAL.TXT", 0x42, false, 0},  // deny-none sharing bits are accepted
      {"NORMAL.TXT", 3, true, err::kInvalidAccessCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    const pc::DosResult opened = Dos().Open(c.name, c.mode);
    EXPECT_EQ(opened.carry, c.carry);
    if (c.carry) {
      EXPECT_EQ(opened.value, c.error);
      // For an ordinary error the extended error repeats the returned code. After a critical error
      // the two differ, as TheDefaultHandlerFailsTheCall shows.
      EXPECT_EQ(Dos().ExtendedError().error, c.error);
    } else {
      Dos().Close(opened.value);
    }
  }
}

// Two handles are open on one file at once, one for each direction. The refusal comes from the
// handle's own mode, since the file itself may be both read and written.
TEST_F(VirtualDosTest, AHandleMovesOnlyTheWayItWasOpened) {
  Put("file.txt", "data");
  const pc::DosResult reader = Dos().Open("FILE.TXT", 0);
  const pc::DosResult writer = Dos().Open("FILE.TXT", 1);
  const pc::DosResult write = Dos().Write(reader.value, Bytes("x"));
  EXPECT_TRUE(write.carry);
  EXPECT_EQ(write.value, err::kAccessDenied);
  std::array<std::uint8_t, 4> buffer{};
  const pc::DosResult read = Dos().Read(writer.value, buffer);
  EXPECT_TRUE(read.carry);
  EXPECT_EQ(read.value, err::kAccessDenied);
  // The refused write must not have reached the host file.
  EXPECT_EQ(ReadHostFile(Host("file.txt")), "data");
}

// Handles 0 to 4 belong to the standard devices, so fifteen opens take 5 to 19 and fill a table of
// twenty.
TEST_F(VirtualDosTest, FilesGetTheLowestFreeHandleFromFive) {
  Put("file.txt", "data");
  std::vector<std::uint16_t> handles;
  for (int i = 0; i < 15; ++i) {
    const pc::DosResult opened = Dos().Open("FILE.TXT", 0);
    ASSERT_FALSE(opened.carry) << i;
    handles.push_back(opened.value);
  }
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  const pc::DosResult full = Dos().Open("FILE.TXT", 0);
  EXPECT_TRUE(full.carry);
  EXPECT_EQ(full.value, err::kTooManyOpenFiles);
  // Freeing a handle in the middle tells a search for the lowest free one from a counter or a
  // stack: with 5, 6 and 8 to 19 still in use, the next open must return 7.
  EXPECT_FALSE(Dos().Close(7).carry);
  EXPECT_EQ(Dos().Open("FILE.TXT", 0).value, 7);
}

TEST_F(VirtualDosTest, CloseRefusesHandlesThatAreNotOpen) {
  Put("file.txt", "data");
  const std::uint16_t handle = Dos().Open("FILE.TXT", 0).value;
  EXPECT_FALSE(Dos().Close(handle).carry);
  // Four ways not to be open: closed just before, the largest 16-bit number, the first number past
  // the table's last handle 19, and a number within the table that was not opened.
  for (std::uint16_t bad : {handle, std::uint16_t{0xFFFF}, std::uint16_t{20}, std::uint16_t{12}}) {
    const pc::DosResult closed = Dos().Close(bad);
    EXPECT_TRUE(closed.carry) << bad;
    EXPECT_EQ(closed.value, err::kInvalidHandle) << bad;
  }
}

// --- Read, write, seek ------------------------------------------------------------

TEST_F(VirtualDosTest, ReadWriteAndSeekMoveThroughTheHostFile) {
  Put("file.bin", "0123456789");
  const std::uint16_t handle = Dos().Open("FILE.BIN", 2).value;
  // Method 0 counts from the start, 1 from the pointer and 2 from the end. The write then replaces
  // "45" in place and leaves the pointer at 6.
  EXPECT_EQ(Dos().Seek(handle, 0, 4).position, 4u);
  EXPECT_EQ(Dos().Write(handle, Bytes("ab")).value, 2);
  // The offset is a 32-bit number that wraps, so 0xFFFFFFFF acts as -1 and 6 becomes 5. The next
  // read takes bytes 5 to 7, "b67".
  EXPECT_EQ(Dos().Seek(handle, 1, 0xFFFFFFFF).position, 5u);  // back one from the current position
  std::array<std::uint8_t, 3> three{};
  EXPECT_EQ(Dos().Read(handle, three).value, 3);
  EXPECT_EQ(std::string(three.begin(), three.end()), "b67");
  EXPECT_EQ(Dos().Seek(handle, 2, 0xFFFFFFFE).position, 8u);  // two before the end

  // Beyond the end: the seek succeeds, a read there finds nothing, a write extends.
  const pc::DosSeekResult far = Dos().Seek(handle, 0, 100);
  EXPECT_FALSE(far.carry);
  EXPECT_EQ(far.position, 100u);
  EXPECT_EQ(Dos().Read(handle, three).value, 0);
  EXPECT_EQ(Dos().Seek(handle, 0, 12).position, 12u);
  EXPECT_EQ(Dos().Write(handle, Bytes("z")).value, 1);
  // The length is given because a string built from the literal alone would end at the first NUL.
  // Ten old bytes, two zeros for the gap at 10 and 11, and the "z" at 12 make 13.
  EXPECT_EQ(ReadHostFile(Host("file.bin")), std::string("0123ab6789\0\0z", 13));

  // Writing nothing cuts the file at the current position.
  Dos().Seek(handle, 0, 6);
  // The empty braces are a span of no bytes. With the pointer at 6, the 13-byte file shrinks to
  // its first 6.
  EXPECT_FALSE(Dos().Write(handle, {}).carry);
  Dos().Close(handle);
  EXPECT_EQ(ReadHostFile(Host("file.bin")), "0123ab");

  // The seek result has its own error field beside the position, unlike the other calls, which
  // return the code in value.
  EXPECT_EQ(Dos().Seek(handle, 0, 0).error, err::kInvalidHandle);
  const std::uint16_t again = Dos().Open("FILE.BIN", 0).value;
  EXPECT_EQ(Dos().Seek(again, 3, 0).error, err::kInvalidFunction);
}

// A read from a device succeeds and a write reports all its bytes as taken, so a program that
// prints or polls goes on without a file behind these handles.
TEST_F(VirtualDosTest, TheStandardDevicesAreOpenAndHoldNothing) {
  std::array<std::uint8_t, 4> buffer{};
  for (std::uint16_t handle = 0; handle <= 4; ++handle) {
    EXPECT_FALSE(Dos().Read(handle, buffer).carry) << handle;
    EXPECT_EQ(Dos().Write(handle, Bytes("abc")).value, 3) << handle;
  }
  // A standard handle can be closed like a file's, and a second close then fails because it is no
  // longer open.
  EXPECT_FALSE(Dos().Close(3).carry);
  EXPECT_TRUE(Dos().Close(3).carry);
}

// --- Find first ------------------------------------------------------------------

class FindFirstTest : public VirtualDosTest {
 protected:
  // The files are 1 to 7 bytes long, each a different length, so the size found identifies the
  // entry as well as its name does. The leading dot of ".secret" is what makes it hidden; no
  // attribute is set for it here.
  void SetUp() override {
    Put("alpha.mnu", "1");
    Put("beta.mnu", "22");
    Put(".secret", "333");
    Put("gamma", "4444");
    Put("system.sys", "55555");
    Put("readonly.txt", "666666");
    Put("menus/inner.mnu", "7777777");
    MakeReadOnly(Host("readonly.txt"));
    // A fatal failure in SetUp keeps the test body from running, so no search is judged against a
    // file that lacks its system bit.
    ASSERT_FALSE(Dos().SetFileAttributes("SYSTEM.SYS", attr::kSystem | attr::kArchive).carry);
    // The area is handed over once, and each later FindFirst writes its result into this same
    // array, where the two readers below pick it up.
    Dos().SetTransferArea(area_);
  }
  std::array<std::uint8_t, pc::transfer_area::kSize> area_{};

  // The name is read as text up to its NUL, so it is meaningful only after a search that
  // succeeded.
  std::string FoundName() const {
    return reinterpret_cast<const char*>(area_.data() + pc::transfer_area::kName);
  }
  // The size is stored low byte first. Going from byte 3 down to 0 and shifting by 8 each time
  // puts it together without regard to the host's byte order or alignment: 07 00 00 00 gives 7.
  std::uint32_t FoundSize() const {
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | area_[pc::transfer_area::kFileSize + static_cast<std::size_t>(i)];
    return size;
  }
};

// Mask 0x27 asks for read-only, hidden, system and archive but not for directories, whose bit is
// 0x10. Hidden and system files need their bit in the mask, while a read-only file is found with
// mask 0 too. A directory is reported with size 0.
TEST_F(FindFirstTest, AttributesAndWildcardsChooseTheFirstMatchInNameOrder) {
  struct Case {
    const char* pattern;
    std::uint16_t mask;
    const char* name;  // nullptr: no match
    std::uint32_t size;
    std::uint8_t attributes;
  };
  const Case cases[] = {
      {"*.MNU", 0, "ALPHA.MNU", 1, attr::kArchive},
      {"BETA.MNU", 0x27, "BETA.MNU", 2, attr::kArchive},
      {"beta.mnu", 0, "BETA.MNU", 2, attr::kArchive},
      {"B?TA.*", 0, "BETA.MNU", 2, attr::kArchive},
      {"*.*", 0, "ALPHA.MNU", 1, attr::kArchive},
      {"*.*", 0x27, ".SECRET", 3, attr::kArchive | attr::kHidden},
      {"*", 0, "GAMMA", 4, attr::kArchive},  // "*" has no extension, in the 8.3 sense
      {"GAMMA?", 0, "GAMMA", 4, attr::kArchive},  // "?" also matches the padding
      {"GAMMA.", 0, "GAMMA", 4, attr::kArchive},  // an empty extension
      {"*.", 0, "GAMMA", 4, attr::kArchive},
      {"GAM", 0x27, nullptr, 0, 0},
      {"*.MN", 0x27, nullptr, 0, 0},
      {"*.MN?", 0x27, "ALPHA.MNU", 1, attr::kArchive},
      {".SECRET", 0, nullptr, 0, 0},
      {".SECRET", attr::kHidden, ".SECRET", 3, attr::kArchive | attr::kHidden},
      {"SYSTEM.SYS", 0, nullptr, 0, 0},
      {"SYSTEM.SYS", 0x27, "SYSTEM.SYS", 5, attr::kArchive | attr::kSystem},
      {"READONLY.TXT", 0, "READONLY.TXT", 6, attr::kArchive | attr::kReadOnly},
      {"MENUS", 0x27, nullptr, 0, 0},  // directories never match without their bit
      {"M*", 0x10, "MENUS", 0, attr::kDirectory},
      {"MENUS\\*.*", 0x27, "INNER.MNU", 7, attr::kArchive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " mask " + std::to_string(c.mask));
    // The previous row's result would otherwise still lie in the area, and a search that wrote
    // nothing could pass with it.
    area_.fill(0xEE);
    const pc::DosResult found = Dos().FindFirst(c.pattern, c.mask);
    if (c.name == nullptr) {
      EXPECT_TRUE(found.carry);
      // A search that finds nothing in an existing directory says kNoMoreFiles, not the
      // kFileNotFound that Open gives for a missing name.
      EXPECT_EQ(found.value, err::kNoMoreFiles);
      continue;
    }
    ASSERT_FALSE(found.carry);
    EXPECT_EQ(FoundName(), c.name);
    EXPECT_EQ(FoundSize(), c.size);
    EXPECT_EQ(area_[pc::transfer_area::kAttribute], c.attributes);
  }
}

// The directory part must exist on a mapped drive and may hold no wildcard, and "\\" alone leaves
// no name to search for. All of these give kPathNotFound, which sets a bad path apart from a good
// directory without a match.
TEST_F(FindFirstTest, BadPathsAreRefused) {
  EXPECT_EQ(Dos().FindFirst("NOPE\\*.*", 0x27).value, err::kPathNotFound);
  EXPECT_EQ(Dos().FindFirst("M?NUS\\*.*", 0x27).value, err::kPathNotFound);
  EXPECT_EQ(Dos().FindFirst("\\", 0x27).value, err::kPathNotFound);
  EXPECT_EQ(Dos().FindFirst("X:\\*.*", 0x27).value, err::kPathNotFound);
}

TEST_F(FindFirstTest, AttributesCanBeReadAndSet) {
  EXPECT_EQ(Dos().GetFileAttributes("SYSTEM.SYS").value, attr::kSystem | attr::kArchive);
  EXPECT_EQ(Dos().GetFileAttributes("READONLY.TXT").value, attr::kReadOnly | attr::kArchive);
  EXPECT_EQ(Dos().GetFileAttributes("MENUS").value, attr::kDirectory);
  // The new attributes must take effect on later opens, not just on what is read back: BETA.MNU
  // becomes read-only and refuses mode 2, while READONLY.TXT loses the bit and then accepts it.
  EXPECT_FALSE(Dos().SetFileAttributes("BETA.MNU", attr::kReadOnly).carry);
  EXPECT_EQ(Dos().Open("BETA.MNU", 2).value, err::kAccessDenied);
  EXPECT_FALSE(Dos().SetFileAttributes("READONLY.TXT", attr::kArchive).carry);
  EXPECT_FALSE(Dos().Open("READONLY.TXT", 2).carry);
  // The directory bit cannot be given to a file, so the call is refused.
  EXPECT_EQ(Dos().SetFileAttributes("BETA.MNU", attr::kDirectory).value, err::kAccessDenied);
}

// --- Drives and directories ------------------------------------------------------

TEST_F(VirtualDosTest, EachDriveKeepsItsOwnCurrentDirectory) {
  Put("menus/sub/x.mnu", "x");
  ASSERT_TRUE(Dos().MapDrive('d', Host("menus").string()));
  EXPECT_EQ(DirectoryOf(Dos(), 0), "");
  EXPECT_FALSE(Dos().SetCurrentDirectory("menus\\SUB").carry);
  EXPECT_EQ(DirectoryOf(Dos(), 0), "MENUS\\SUB");
  EXPECT_EQ(DirectoryOf(Dos(), 3), "MENUS\\SUB");
  EXPECT_FALSE(Dos().Open("X.MNU", 0).carry);
  // A drive letter in the path changes that drive's directory alone. The current drive stays C:,
  // and the ".." below moves C: from MENUS\SUB to MENUS.
  EXPECT_FALSE(Dos().SetCurrentDirectory("D:SUB").carry);
  EXPECT_EQ(DirectoryOf(Dos(), 4), "SUB");
  EXPECT_EQ(DirectoryOf(Dos(), 3), "MENUS\\SUB");
  EXPECT_FALSE(Dos().SetCurrentDirectory("..").carry);
  EXPECT_EQ(DirectoryOf(Dos(), 0), "MENUS");
  EXPECT_EQ(Dos().SetCurrentDirectory("NOPE").value, err::kPathNotFound);
  EXPECT_EQ(DirectoryOf(Dos(), 5), "<error 15>");   // E: is not mapped
  EXPECT_EQ(DirectoryOf(Dos(), 200), "<error 15>");

  Dos().SelectDrive(3);
  EXPECT_EQ(Dos().CurrentDrive(), 3);
  // C:'s directory is now MENUS, which has no X.MNU, so the open can succeed only through the
  // directory kept for D:.
  EXPECT_FALSE(Dos().Open("X.MNU", 0).carry);  // in D:'s current directory, D:\SUB
  Dos().SelectDrive(9);                             // not mapped: stays on D:
  EXPECT_EQ(Dos().CurrentDrive(), 3);
}

TEST_F(VirtualDosTest, ACurrentDirectoryLongerThan63CharactersIsRefused) {
  // The 40 letters, the separator and the 22 letters make exactly 63, the longest that is
  // accepted.
  const std::string deep = std::string(40, 'a') + "/" + std::string(22, 'b');  // 63 characters as a DOS path
  std::filesystem::create_directories(Host(deep + "/c"));
  EXPECT_FALSE(Dos().SetCurrentDirectory("\\" + deep).carry);
  EXPECT_EQ(DirectoryOf(Dos(), 0).size(), 63u);
  // The name has no colon, so it is the directory "c" created above and not a drive. It exists,
  // but entering it would make 63 + 2 = 65 characters.
  EXPECT_EQ(Dos().SetCurrentDirectory("C").value, err::kPathNotFound);
}

TEST_F(VirtualDosTest, TheHostsCurrentDirectoryBecomesTheDrivesWhenItLiesInside) {
  Put("work/menus/main.mnu", "m");
  // Mapping a drive looks at the process's current directory, which the other tests share. It is
  // put back before the first ASSERT, so a failure cannot leave them running in a directory that
  // the fixture removes.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(Host("work/menus"));
  const bool mapped = Dos().MapDrive('E', Host("").string());
  const bool outside = Dos().MapDrive('F', Host("work").string());
  std::filesystem::current_path(before);
  ASSERT_TRUE(mapped);
  ASSERT_TRUE(outside);
  // One host directory gives a different DOS directory for each root: seen from the top it is
  // WORK\MENUS, seen from "work" it is MENUS.
  EXPECT_EQ(DirectoryOf(Dos(), 5), "WORK\\MENUS");
  EXPECT_EQ(DirectoryOf(Dos(), 6), "MENUS");
  // A drive needs a letter and an existing directory. Refused are a path that does not exist, the
  // digit 1 as a drive and a path that is a file.
  EXPECT_FALSE(Dos().MapDrive('G', Host("nope").string()));
  EXPECT_FALSE(Dos().MapDrive('1', Host("").string()));
  EXPECT_FALSE(Dos().MapDrive('G', Host("work/menus/main.mnu").string()));
}

// Uses a machine of its own without the fixture, so no test has mapped a drive on it and its
// defaults show.
TEST(VirtualDosDefaults, DriveCIsTheHostRootAndItsDirectoryTheHosts) {
  pc::Machine machine;
  pc::Dos& dos = machine.DosServices();
  EXPECT_EQ(dos.CurrentDrive(), 2);
  EXPECT_EQ(dos.DriveRoot('C'), std::optional<std::string>("/"));
  std::string expected;
  for (const auto& part : std::filesystem::canonical(std::filesystem::current_path()).relative_path()) {
    if (!expected.empty()) expected += '\\';
    // Only a to z are raised, by 32, as from 'w' (119) to 'W' (87). Other bytes, those of UTF-8
    // letters among them, stay as they are.
    for (char c : part.string()) expected += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  if (expected.size() > 63) expected.clear();  // too deep for DOS: the root
  EXPECT_EQ(DirectoryOf(dos, 0), expected);
}

// The host path lies under the roots of both C: and D:, and the deeper root gives the name. Once
// D: is unmapped, the same path falls back to C:.
TEST_F(VirtualDosTest, HostPathsGetTheirNamesFromTheClosestDrive) {
  Put("menus/main.mnu", "m");
  ASSERT_TRUE(Dos().MapDrive('D', Host("menus").string()));
  EXPECT_EQ(Dos().DosNameOf(Host("menus/main.mnu").string()), "D:\\MAIN.MNU");
  EXPECT_EQ(Dos().DosNameOf(Host("menus").string()), "D:\\");
  EXPECT_EQ(Dos().DosNameOf(Host("other/Main").string()), "C:\\OTHER\\MAIN");  // need not exist
  // The ".." is resolved before the drive is chosen. Compared as plain text, the path would seem
  // to lie under D:'s root.
  EXPECT_EQ(Dos().DosNameOf(Host("menus/../top.txt").string()), "C:\\TOP.TXT");
  TemporaryDirectory elsewhere;
  // A path beneath no drive's root has no DOS name.
  EXPECT_EQ(Dos().DosNameOf(elsewhere.Path().string()), std::nullopt);
  Dos().UnmapDrive('D');
  EXPECT_EQ(Dos().DosNameOf(Host("menus/main.mnu").string()), "C:\\MENUS\\MAIN.MNU");
}

// --- Critical errors -----------------------------------------------------------------

constexpr FarAddress kTestHandler{0x2000, 0x0010};

// Two steps put the handler in place: registering ties the function to an address, and vector 0x24
// then has to point at that address. The tests below change the vector alone to get other
// behaviour.
class CriticalErrorTest : public VirtualDosTest {
 protected:
  void SetUp() override {
    Put("file.txt", "data");
    // The function notes what it can see while the failed call is still waiting, then gives the
    // answer the test chose.
    Dos().RegisterCriticalErrorHandler(kTestHandler, [this](pc::CriticalError error) {
      seen_.push_back(error);
      interruptsDuringHandler_ = Machine().InterruptsEnabled();
      extendedDuringHandler_ = Dos().ExtendedError().error;
      return answer_;
    });
    Dos().SetVector(0x24, kTestHandler);
  }
  std::vector<pc::CriticalError> seen_;
  // The answers used here are 0 to ignore, 1 to retry and 3 to fail. Failing is the default, so a
  // test that sets nothing gets the error back.
  std::uint8_t answer_ = 3;
  // Starts as true, so a later false proves that the handler ran and saw interrupts off.
  bool interruptsDuringHandler_ = true;
  std::uint16_t extendedDuringHandler_ = 0;
};

TEST_F(CriticalErrorTest, TheDefaultHandlerFailsTheCall) {
  Dos().SetVector(0x24, {pc::kDosCriticalHandlerSegment, pc::kDosCriticalHandlerOffset});
  Dos().InjectFault(pc::DosFault::Critical(fn::kOpen, pc::CriticalError::DriveNotReady));
  const pc::DosResult opened = Dos().Open("FILE.TXT", 0);
  EXPECT_TRUE(opened.carry);
  EXPECT_EQ(opened.value, err::kFailOnCriticalError);
  // The caller is told only that a critical error was failed, and the reason stays in the extended
  // error.
  EXPECT_EQ(Dos().ExtendedError().error, err::kDriveNotReady);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(CriticalErrorTest, TheHandlersAnswerDecides) {
  struct Case {
    std::uint8_t answer;
    bool carry;
    std::uint16_t value;
    std::size_t handlerCalls;
  };
  const Case cases[] = {
      {0, false, 0, 1},                            // ignore: back as if nothing had been asked
      {3, true, err::kFailOnCriticalError, 1},     // fail
      {1, false, 5, 1},  // retry: the fault has passed, the file opens; ignore and fail left handle 5 free
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    seen_.clear();
    answer_ = c.answer;
    // The fault strikes once. On a retry the same call therefore runs again without it and opens
    // the file, with a single call of the handler.
    Dos().InjectFault(pc::DosFault::Critical(fn::kOpen, pc::CriticalError::DriveNotReady));
    const pc::DosResult opened = Dos().Open("FILE.TXT", 0);
    EXPECT_EQ(opened.carry, c.carry);
    EXPECT_EQ(opened.value, c.value);
    EXPECT_EQ(seen_.size(), c.handlerCalls);
    EXPECT_EQ(seen_.front(), pc::CriticalError::DriveNotReady);
    EXPECT_FALSE(interruptsDuringHandler_);
    // Interrupts are off inside the handler and must be on again once the call returns.
    EXPECT_TRUE(Machine().InterruptsEnabled());
    EXPECT_EQ(extendedDuringHandler_, err::kDriveNotReady);
    // An ignored open returns 0 without carry, which is also the number of a standard device. The
    // limit of 5 keeps the test from closing that device.
    if (!opened.carry && opened.value >= 5) Dos().Close(opened.value);
  }
}

TEST_F(CriticalErrorTest, ASharingViolationIsAGeneralFailureUntilTheExtendedErrorIsAsked) {
  Dos().InjectFault(pc::DosFault::SharingViolation(fn::kOpen));
  Dos().Open("FILE.TXT", 0);
  ASSERT_EQ(seen_.size(), 1u);
  // The handler's own code has no value for a sharing violation, so it gets the general one. The
  // exact reason is there only if it asks for the extended error while it runs.
  EXPECT_EQ(seen_[0], pc::CriticalError::GeneralFailure);
  EXPECT_EQ(extendedDuringHandler_, err::kSharingViolation);
}

TEST_F(CriticalErrorTest, AWriteProtectedDriveRefusesWritingOnly) {
  Put("floppy/disk.txt", "disk");
  ASSERT_TRUE(Dos().MapDrive('A', Host("floppy").string(), pc::DriveAccess::WriteProtected));
  // The refusal comes at the open, for writing alone and for reading with writing, before a byte
  // is written. Reading from the same drive goes on without the handler.
  for (std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}}) {
    seen_.clear();
    const pc::DosResult opened = Dos().Open("A:\\DISK.TXT", mode);
    EXPECT_TRUE(opened.carry);
    EXPECT_EQ(opened.value, err::kFailOnCriticalError);
    EXPECT_EQ(seen_, std::vector<pc::CriticalError>{pc::CriticalError::WriteProtected});
    EXPECT_EQ(extendedDuringHandler_, err::kWriteProtected);
  }
  const pc::DosResult reader = Dos().Open("A:\\DISK.TXT", 0);
  ASSERT_FALSE(reader.carry);
  EXPECT_EQ(ReadAll(Dos(), reader.value), "disk");
}

TEST_F(CriticalErrorTest, ADriveWhoseDirectoryIsGoneIsNotReady) {
  std::filesystem::create_directories(Host("removable"));
  ASSERT_TRUE(Dos().MapDrive('B', Host("removable").string()));
  // The directory has to go after the mapping, because MapDrive refuses one that does not exist.
  std::filesystem::remove(Host("removable"));
  EXPECT_TRUE(Dos().Open("B:\\X.TXT", 0).carry);
  // The missing root is reported as a drive that is not ready, not as a path that was not found.
  EXPECT_EQ(seen_, std::vector<pc::CriticalError>{pc::CriticalError::DriveNotReady});
}

TEST_F(CriticalErrorTest, AVectorWithoutAHandlerIsAProgramFault) {
  // No function is registered at this address, so the critical error has nowhere to go and the
  // call throws instead of returning a DOS error.
  Dos().SetVector(0x24, {0x3000, 0});
  Dos().InjectFault(pc::DosFault::Critical(fn::kRead, pc::CriticalError::ReadFault));
  std::array<std::uint8_t, 1> buffer{};
  // Handle 0 is a standard device, whose reads otherwise succeed, so the exception comes from the
  // injected fault.
  EXPECT_THROW(Dos().Read(0, buffer), std::logic_error);
}

// --- Injected faults -------------------------------------------------------------------

TEST_F(VirtualDosTest, FaultsStrikeTheirFunctionForTheirCount) {
  Put("file.txt", "0123456789");
  const std::uint16_t handle = Dos().Open("FILE.TXT", 0).value;
  // The second argument is the code the call returns and the third is what the extended error
  // gives, so the two can be told apart below.
  pc::DosFault twice = pc::DosFault::Error(fn::kRead, err::kAccessDenied, err::kLockViolation);
  twice.count = 2;
  Dos().InjectFault(twice);
  std::array<std::uint8_t, 4> buffer{};
  for (int i = 0; i < 2; ++i) {
    const pc::DosResult read = Dos().Read(handle, buffer);
    EXPECT_TRUE(read.carry);
    EXPECT_EQ(read.value, err::kAccessDenied);
    EXPECT_EQ(Dos().ExtendedError().error, err::kLockViolation);
  }
  EXPECT_EQ(Dos().Read(handle, buffer).value, 4);

  Dos().InjectFault(pc::DosFault::ShortTransfer(fn::kRead, 1));
  // The failed reads left the pointer at 0 and the full read moved it to 4. The short one delivers
  // just the '4' and moves the pointer by that one byte, so the next read starts at 5.
  EXPECT_EQ(Dos().Read(handle, buffer).value, 1);
  EXPECT_EQ(buffer[0], '4');
  EXPECT_EQ(Dos().Read(handle, buffer).value, 4);
}

TEST_F(VirtualDosTest, AFaultForAnyFunctionStrikesTheNextThatCanFail) {
  Put("file.txt", "data");
  // No function is set, which leaves the fault open to whichever call can fail.
  pc::DosFault any;
  any.kind = pc::DosFault::Kind::Error;
  any.error = err::kAccessDenied;
  Dos().InjectFault(any);
  std::array<char, 64> buffer{};
  // These two calls have no way to report an error, so the fault must wait through them.
  // CurrentDirectory then uses it up, and the open after it succeeds.
  Dos().GetVersion();
  Dos().CurrentDrive();
  EXPECT_TRUE(Dos().CurrentDirectory(0, buffer).carry);
  EXPECT_FALSE(Dos().Open("FILE.TXT", 0).carry);

  pc::DosFault always = pc::DosFault::Error(fn::kOpen, err::kFileNotFound);
  // A count of -1 does not run out; the fault stays until ClearFaults.
  always.count = -1;
  Dos().InjectFault(always);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Dos().Open("FILE.TXT", 0).carry);
  Dos().ClearFaults();
  EXPECT_FALSE(Dos().Open("FILE.TXT", 0).carry);
}

TEST_F(VirtualDosTest, ExtendedErrorsExistFromDosThree) {
  EXPECT_TRUE(Dos().Open("NOPE.TXT", 0).carry);
  EXPECT_EQ(Dos().ExtendedError().error, err::kFileNotFound);
  // The version changes after the failed open, so the 0 below comes from the older version having
  // no such function, not from a lack of errors.
  Dos().SetVersion({2, 11});
  EXPECT_EQ(Dos().GetVersion().major, 2);
  EXPECT_EQ(Dos().ExtendedError().error, 0);
}

TEST_F(VirtualDosTest, CallsAreCountedPerFunction) {
  Put("file.txt", "data");
  Dos().ResetCallCounts();
  Dos().Open("FILE.TXT", 0);
  Dos().Open("NOPE.TXT", 0);
  Dos().GetVector(0x24);
  // The open that failed counts as well, since calls are counted and not successes.
  EXPECT_EQ(Dos().Calls(fn::kOpen), 2u);
  EXPECT_EQ(Dos().Calls(fn::kGetVector), 1u);
  EXPECT_EQ(Dos().Calls(fn::kRead), 0u);
}

}  // namespace
}  // namespace kestran::testing

namespace kestran::testing {
namespace {

// Each handle keeps its own file pointer: seeks from the start, from the
// pointer and from the end, reads and writes at it, and a cut there.
TEST_F(DosDriveTest, EachHandleReadsAndWritesAtItsOwnPointer) {
  Put("DATA.BIN", "abcdefgh");
  const pc::DosResult first = Dos().Open("C:\\DATA.BIN", 2);
  const pc::DosResult second = Dos().Open("C:\\DATA.BIN", 0);
  ASSERT_FALSE(first.carry);
  ASSERT_FALSE(second.carry);
  std::array<std::uint8_t, 3> bytes{};
  // Reads the shared buffer, so it shows the latest read through either handle and must be used
  // before the next one.
  auto text = [&](std::size_t count) { return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)); };

  EXPECT_EQ(Dos().Seek(first.value, 2, 0xFFFFFFFDu).position, 5u);  // three back from the end
  EXPECT_EQ(Dos().Read(first.value, bytes).value, 3);
  EXPECT_EQ(text(3), "fgh");
  EXPECT_EQ(Dos().Read(first.value, bytes).value, 0);  // at the end
  EXPECT_EQ(Dos().Seek(first.value, 1, 0xFFFFFFFAu).position, 2u);  // six back from the pointer
  const std::uint8_t put[] = {'X', 'Y'};
  EXPECT_EQ(Dos().Write(first.value, put).value, 2);
  EXPECT_EQ(Dos().Seek(first.value, 1, 0).position, 4u);

  // The other handle's pointer did not move.
  EXPECT_EQ(Dos().Read(second.value, bytes).value, 3);
  // The second handle still starts at 0 but already sees the 'X' that the first one wrote at 2:
  // pointers are separate, contents are shared.
  EXPECT_EQ(text(3), "abX");

  EXPECT_EQ(Dos().Seek(first.value, 0, 6).position, 6u);
  EXPECT_EQ(Dos().Write(first.value, std::span<const std::uint8_t>()).value, 0);  // cut here
  EXPECT_EQ(ReadHostFile(Host("DATA.BIN")), "abXYef");
  EXPECT_EQ(Dos().Seek(first.value, 0, 10).position, 10u);  // past the end is allowed
  EXPECT_EQ(Dos().Read(first.value, bytes).value, 0);
  EXPECT_EQ(Dos().Write(first.value, put).value, 2);  // and writing there fills the gap
  // Six bytes remain after the cut, zeros fill 6 to 9, and "XY" at 10 and 11 makes 12. The length
  // is needed for the zeros inside the text.
  EXPECT_EQ(ReadHostFile(Host("DATA.BIN")), std::string("abXYef\0\0\0\0XY", 12));
  Dos().Close(first.value);
  Dos().Close(second.value);
}

// A file of 100,000 bytes, each from its position, so a wrong offset shows.
std::string PositionedBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // The product alone would repeat every 256 bytes, and a read off by 256 would go unseen. The
  // second term shifts the pattern every 251 bytes: byte 0 is 0, while byte 256 is 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// After a handle's first read, DOS answers reads from what it read ahead:
// every read, wherever it starts and however far it reaches, still gives
// the file's bytes there, the count the host would give, and one call each.
TEST_F(DosDriveTest, BufferedReadsGiveTheFilesBytesWhereverTheyStart) {
  const std::string file = PositionedBytes(100000);
  Put("BIG.MNU", file);
  const std::uint16_t handle = Dos().Open("C:\\BIG.MNU", 0).value;
  struct Read {
    std::uint32_t position;
    std::size_t count;
  };
  // The order matters, because each read meets what the earlier ones left ahead. The read at 33000
  // reaches 32768 bytes ahead, to 65768; the next starts 100 bytes before that end and needs 455
  // more.
  const Read reads[] = {
      {0, 555},       {555, 555},     {1110, 555},   {31080, 555},   // a page's records, one after the other
      {555, 555},                                                    // back inside what was read ahead
      {33000, 555},                                                  // past it: read ahead again from there
      {33000 + 32768 - 100, 555},                                    // starts inside, ends beyond
      {40000, 0xFFFF},                                               // more than the read ahead holds
      {99800, 555},   {99900, 100},   {99950, 555},                  // up to and across the end
      {100000, 555},  {150000, 555},                                 // at and beyond the end
      {2000, 1},      {2001, 0},
  };
  std::vector<std::uint8_t> buffer(0x10000);
  // Taken before the loop and raised by one for each row, so a read answered from memory must
  // count as a call, and one that needs several host reads must still count once.
  std::uint64_t calls = Dos().Calls(fn::kRead);
  for (const Read& r : reads) {
    SCOPED_TRACE(std::to_string(r.position) + " + " + std::to_string(r.count));
    ASSERT_EQ(Dos().Seek(handle, 0, r.position).position, r.position);
    const pc::DosResult read = Dos().Read(handle, {buffer.data(), r.count});
    ASSERT_FALSE(read.carry);
    // A read stops at the end of the file: 0xFFFF bytes asked for at 40000 give 60000, 555 at
    // 99950 give 50, and from 100000 on there are none.
    const std::size_t expected = r.position >= file.size() ? 0 : std::min(r.count, file.size() - r.position);
    ASSERT_EQ(read.value, expected);
    // substr throws for a start beyond the end, so the position 150000 is first brought down to
    // the file's size, where the count is 0.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(expected)),
              file.substr(std::min<std::size_t>(r.position, file.size()), expected));
    // A seek by 0 from the pointer reports it without moving it. The pointer must follow the bytes
    // the program got, not how far the host file was read ahead.
    EXPECT_EQ(Dos().Seek(handle, 1, 0).position, r.position + expected);
    EXPECT_EQ(Dos().Calls(fn::kRead), ++calls);
  }
  Dos().Close(handle);
}

// A write through any handle, a cut included, is what later reads find,
// also where a handle had read the bytes ahead before.
TEST_F(DosDriveTest, ReadsAfterAWriteFindTheWrittenBytes) {
  Put("DATA.BIN", PositionedBytes(5000));
  const std::uint16_t reader = Dos().Open("C:\\DATA.BIN", 0).value;
  const std::uint16_t writer = Dos().Open("C:\\DATA.BIN", 2).value;
  std::array<std::uint8_t, 4> bytes{};
  auto readAt = [&](std::uint16_t handle, std::uint32_t position) {
    Dos().Seek(handle, 0, position);
    const pc::DosResult read = Dos().Read(handle, bytes);
    // A failed read gives an empty text, so bytes from an earlier read are not mistaken for its
    // result.
    return std::string(bytes.begin(), bytes.begin() + (read.carry ? 0 : read.value));
  };
  // The first read does not yet read ahead, so each handle needs a second one before it holds
  // bytes that the write can make out of date.
  readAt(reader, 0);
  readAt(reader, 10);  // the reader now holds the file ahead
  readAt(writer, 0);
  readAt(writer, 10);  // and so does the writer
  const std::uint8_t put[] = {'W', 'X', 'Y', 'Z'};
  Dos().Seek(writer, 0, 2000);
  ASSERT_EQ(Dos().Write(writer, put).value, 4);
  EXPECT_EQ(readAt(reader, 2000), "WXYZ");
  // Starting one byte early makes the read cross from an old byte into the new ones; substr drops
  // the old byte and leaves "WXY".
  EXPECT_EQ(readAt(writer, 1999).substr(1), "WXY");
  Dos().Seek(writer, 0, 2002);
  ASSERT_FALSE(Dos().Write(writer, std::span<const std::uint8_t>()).carry);  // cut after "WX"
  // The file now ends at 2002, so two of the four bytes asked for are left, and 3000 lies past the
  // end although the reader had held bytes from there.
  EXPECT_EQ(readAt(reader, 2000), "WX");
  EXPECT_EQ(readAt(reader, 3000), "");
  Dos().Close(reader);
  Dos().Close(writer);
}

// A read the buffer could answer still meets the faults its host read would:
// a failing host call, a short transfer, an error; the pointer stays where a
// failed read leaves it.
TEST_F(DosDriveTest, ABufferedReadFailsAsItsHostReadWould) {
  const std::string file = PositionedBytes(4000);
  Put("DATA.BIN", file);
  const std::uint16_t handle = Dos().Open("C:\\DATA.BIN", 0).value;
  std::array<std::uint8_t, 8> bytes{};
  ASSERT_EQ(Dos().Read(handle, bytes).value, 8);
  ASSERT_EQ(Dos().Read(handle, bytes).value, 8);  // read ahead from 8

  Dos().InjectFault(pc::DosFault::Host(fn::kRead, EIO));
  EXPECT_TRUE(Dos().Read(handle, bytes).carry);
  // The second read held bytes far past 16, yet the injected EIO still fails this one, and the
  // pointer stays at 16.
  EXPECT_EQ(Dos().Seek(handle, 1, 0).position, 16u);

  Dos().InjectFault(pc::DosFault::ShortTransfer(fn::kRead, 3));
  ASSERT_EQ(Dos().Read(handle, bytes).value, 3);
  // The short transfer begins where the failed read left off and moves the pointer by 3, to 19.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), file.substr(16, 3));

  Dos().InjectFault(pc::DosFault::Error(fn::kRead, err::kAccessDenied));
  const pc::DosResult refused = Dos().Read(handle, bytes);
  EXPECT_TRUE(refused.carry);
  EXPECT_EQ(refused.value, err::kAccessDenied);

  ASSERT_EQ(Dos().Read(handle, bytes).value, 8);
  // The refused read moved nothing either, so this one starts at 19. It also shows that the faults
  // left the bytes read ahead in step with the pointer.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), file.substr(19, 8));
  Dos().Close(handle);
}

}  // namespace
}  // namespace kestran::testing
