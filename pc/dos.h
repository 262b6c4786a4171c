#pragma once
// DOS (INT 21h) as the shell sees it: console output, exit, date and time,
// version, interrupt vectors, drives and directories, and files. Files live on
// the host: each drive letter is a host directory, and DOS names are resolved
// inside it case-insensitively, component by component. One typed call per
// function; a failing function returns with carry set and a DOS error number.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/shell_state.h"

namespace kestran::pc {

class Machine;

// Thrown by the DOS exit function; caught by whoever runs the program.
struct ProgramTerminated {
  int exitCode = 0;
};

struct DosDate {
  std::uint16_t year = 1980;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t weekday = 2;  // 0 Sunday .. 6 Saturday
};

struct DosTime {
  std::uint8_t hours = 0;
  std::uint8_t minutes = 0;
  std::uint8_t seconds = 0;
  std::uint8_t hundredths = 0;
};

struct DosVersion {
  std::uint8_t major = 6;
  std::uint8_t minor = 22;
};

// The function numbers (AH), as the call counters and faults name them.
namespace dos_function {
inline constexpr std::uint8_t kDirectConsoleOutput = 0x06;
inline constexpr std::uint8_t kSelectDrive = 0x0E;
inline constexpr std::uint8_t kCurrentDrive = 0x19;
inline constexpr std::uint8_t kSetTransferArea = 0x1A;
inline constexpr std::uint8_t kSetVector = 0x25;
inline constexpr std::uint8_t kGetDate = 0x2A;
inline constexpr std::uint8_t kGetTime = 0x2C;
inline constexpr std::uint8_t kGetVersion = 0x30;
inline constexpr std::uint8_t kGetVector = 0x35;
inline constexpr std::uint8_t kSetCurrentDirectory = 0x3B;
inline constexpr std::uint8_t kOpen = 0x3D;
inline constexpr std::uint8_t kClose = 0x3E;
inline constexpr std::uint8_t kRead = 0x3F;
inline constexpr std::uint8_t kWrite = 0x40;
inline constexpr std::uint8_t kSeek = 0x42;
inline constexpr std::uint8_t kFileAttributes = 0x43;
inline constexpr std::uint8_t kCurrentDirectory = 0x47;
inline constexpr std::uint8_t kExit = 0x4C;
inline constexpr std::uint8_t kFindFirst = 0x4E;
inline constexpr std::uint8_t kExtendedError = 0x59;
}  // namespace dos_function

// The standard handle for error output: what is written to it reaches the
// host (HostPort::ErrorWrite).
inline constexpr std::uint16_t kStandardErrorHandle = 2;

// DOS error numbers (AX after a call that returned with carry set).
namespace dos_error {
inline constexpr std::uint16_t kInvalidFunction = 0x01;
inline constexpr std::uint16_t kFileNotFound = 0x02;
inline constexpr std::uint16_t kPathNotFound = 0x03;
inline constexpr std::uint16_t kTooManyOpenFiles = 0x04;
inline constexpr std::uint16_t kAccessDenied = 0x05;
inline constexpr std::uint16_t kInvalidHandle = 0x06;
inline constexpr std::uint16_t kInvalidAccessCode = 0x0C;
inline constexpr std::uint16_t kInvalidDrive = 0x0F;
inline constexpr std::uint16_t kNoMoreFiles = 0x12;
inline constexpr std::uint16_t kWriteProtected = 0x13;
inline constexpr std::uint16_t kDriveNotReady = 0x15;
inline constexpr std::uint16_t kGeneralFailure = 0x1F;
inline constexpr std::uint16_t kSharingViolation = 0x20;
inline constexpr std::uint16_t kLockViolation = 0x21;
inline constexpr std::uint16_t kFailOnCriticalError = 0x53;  // the handler answered "fail"
}  // namespace dos_error

// Directory entry attributes.
namespace file_attribute {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace file_attribute

// The 43-byte disk transfer area that find first fills.
namespace transfer_area {
inline constexpr std::size_t kSize = 43;
inline constexpr std::size_t kAttribute = 0x15;  // byte
inline constexpr std::size_t kTime = 0x16;       // word
inline constexpr std::size_t kDate = 0x18;       // word
inline constexpr std::size_t kFileSize = 0x1A;   // dword
inline constexpr std::size_t kName = 0x1E;       // 13 bytes, NUL-terminated
}  // namespace transfer_area

// The codes DOS passes to the critical-error handler (vector 24h). The
// extended error (59h) of code c is 13h + c, unless the device said more:
// a sharing or lock violation reaches the handler as a general failure, and
// only the extended error (20h, 21h) tells which it was.
enum class CriticalError : std::uint8_t {
  WriteProtected = 0x00,
  UnknownUnit = 0x01,
  DriveNotReady = 0x02,
  UnknownCommand = 0x03,
  DataError = 0x04,
  BadRequestLength = 0x05,
  SeekError = 0x06,
  UnknownMedia = 0x07,
  SectorNotFound = 0x08,
  OutOfPaper = 0x09,
  WriteFault = 0x0A,
  ReadFault = 0x0B,
  GeneralFailure = 0x0C,
  InvalidDiskChange = 0x0F,
};

// The handler's answer to DOS.
enum class CriticalAction : std::uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

// A critical-error handler as the program registers it for its address.
using CriticalErrorCallback = std::function<std::uint8_t(CriticalError)>;

// What a function hands back: with carry set, value is the DOS error number;
// otherwise it is AX (a handle, a byte count, ...).
struct DosResult {
  bool carry = false;
  std::uint16_t value = 0;
};

// Function 42h: the new position (DX:AX), or the error with carry set.
struct DosSeekResult {
  bool carry = false;
  std::uint16_t error = 0;
  std::uint32_t position = 0;
};

// Function 59h: what DOS knows about the last error.
struct DosExtendedError {
  std::uint16_t error = 0;
  std::uint8_t errorClass = 0;
  std::uint8_t suggestedAction = 0;
  std::uint8_t locus = 0;
};

enum class DriveAccess { ReadWrite, WriteProtected };

// One drive letter and the host directory that is its root. On a
// write-protected drive, opening for writing and writing raise the critical
// error "write protected".
struct DriveMapping {
  char letter = 'C';
  std::string hostDirectory = "/";
  DriveAccess access = DriveAccess::ReadWrite;
};

// A fault for tests: it strikes the next calls of one function (or of any
// function that can fail) before the function does any work.
struct DosFault {
  enum class Kind {
    Error,          // the call returns with carry set and `error`
    Critical,       // DOS meets the critical error `critical` and calls the handler
    ShortTransfer,  // a read or write moves at most `bytes` bytes
    HostError,      // the function runs, but its first host call fails with errno `hostError`
  };
  Kind kind = Kind::Error;
  std::optional<std::uint8_t> function;  // empty: any function that can fail (reads and writes for ShortTransfer)
  int count = 1;                         // how many calls it strikes; negative: every call
  int skip = 0;                          // how many of those calls it lets pass first
  std::uint16_t error = 0;
  std::uint16_t extendedError = 0;  // what 59h reports afterwards; 0: the natural one
  CriticalError critical = CriticalError::DriveNotReady;
  std::uint16_t bytes = 0;
  int hostError = 0;

  static DosFault Error(std::uint8_t function, std::uint16_t error, std::uint16_t extendedError = 0);
  static DosFault Critical(std::uint8_t function, CriticalError critical);
  static DosFault SharingViolation(std::uint8_t function);
  static DosFault ShortTransfer(std::uint8_t function, std::uint16_t bytes);
  static DosFault Host(std::uint8_t function, int hostError);
};

class Dos {
 public:
  explicit Dos(Machine& machine);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // --- The INT 21h functions ---------------------------------------------------

  void DirectConsoleOutput(std::uint8_t character);  // 06h
  [[noreturn]] void Exit(std::uint8_t code);          // 4Ch
  DosDate GetDate() const;                            // 2Ah
  DosTime GetTime() const;                            // 2Ch
  DosVersion GetVersion() const;                      // 30h
  FarAddress GetVector(std::uint8_t number) const;    // 35h
  void SetVector(std::uint8_t number, FarAddress address);  // 25h

  // 0Eh: makes drive (0 = A) current if it is mapped; answers the number of drive letters.
  std::uint8_t SelectDrive(std::uint8_t drive);
  // 19h: the current drive, 0 = A.
  std::uint8_t CurrentDrive() const;
  // 3Bh: changes the current directory of the named (or current) drive.
  DosResult SetCurrentDirectory(std::string_view path);
  // 47h: drive 0 is the current drive, 1 is A. Writes the drive's current
  // directory without drive and leading backslash, NUL-terminated ("" for the root).
  DosResult CurrentDirectory(std::uint8_t drive, std::span<char, 64> buffer);

  // 3Dh: mode bits 0..2 are the access code (0 read, 1 write, 2 both), the
  // sharing bits are accepted and ignored. AX is the new handle, 5 and up.
  DosResult Open(std::string_view name, std::uint8_t mode);
  DosResult Close(std::uint16_t handle);  // 3Eh
  // 3Fh and 40h: AX is the number of bytes moved (at most FFFFh per call).
  // Writing 0 bytes cuts or extends the file at the current position.
  DosResult Read(std::uint16_t handle, std::span<std::uint8_t> buffer);
  DosResult Write(std::uint16_t handle, std::span<const std::uint8_t> data);
  // 42h: method 0 from the start, 1 from the current position, 2 from the end;
  // the offset is taken modulo 2^32 as DOS does. Beyond the end is allowed.
  DosSeekResult Seek(std::uint16_t handle, std::uint8_t method, std::uint32_t offset);
  // 43h: get (AX = attributes) and set a file's attributes. Read-only is the
  // host's write permission; hidden, system and archive are kept by DOS.
  DosResult GetFileAttributes(std::string_view name);
  DosResult SetFileAttributes(std::string_view name, std::uint8_t attributes);
  // 1Ah: where find first writes its 43 bytes. DOS keeps the area, so it must
  // outlive its use.
  void SetTransferArea(std::span<std::uint8_t> area);
  // 4Eh: the first entry (in name order) that matches the name with its DOS
  // wildcards ? and * and whose hidden, system and directory bits are all in
  // `attributes`; fills the transfer area.
  DosResult FindFirst(std::string_view name, std::uint16_t attributes);
  // 59h.
  DosExtendedError ExtendedError() const;

  // --- The machine's side: set-up by the host and tests ------------------------

  // Maps drive letter (A..Z, either case) to an existing host directory. The
  // drive's current directory is the host's current directory when that lies
  // inside it (and its DOS path has at most 63 characters), else its root.
  bool MapDrive(char letter, const std::string& hostDirectory, DriveAccess access = DriveAccess::ReadWrite);
  void UnmapDrive(char letter);
  // The host directory of a drive letter, if it is mapped.
  std::optional<std::string> DriveRoot(char letter) const;
  // The DOS name ("C:\SRV\MENUS\MAIN") of a host path, through the drive
  // whose root holds it most closely; empty if no drive holds it.
  std::optional<std::string> DosNameOf(const std::string& hostPath) const;

  // The program's critical-error handlers, each at its own address; DOS calls
  // the one that vector 24h points to. The DOS default handler answers "fail".
  void RegisterCriticalErrorHandler(FarAddress address, CriticalErrorCallback handler);

  void SetVersion(DosVersion version) { version_ = version; }

  void InjectFault(const DosFault& fault) { faults_.push_back(fault); }
  void ClearFaults() { faults_.clear(); }
  // How often each function has been called since the start (or the last reset).
  std::uint64_t Calls(std::uint8_t function) const { return calls_[function]; }
  void ResetCallCounts() { calls_.fill(0); }

 private:
  struct Drive {
    std::string root;  // canonical host path
    DriveAccess access = DriveAccess::ReadWrite;
    std::vector<std::string> current;  // host names of the current directory's components
  };
  struct OpenFile {
    int descriptor = -1;  // -1 for the standard devices
    std::uint8_t access = 0;
    std::uint8_t drive = 0;
    // The file pointer, kept here: reads and writes go to it directly, so a
    // seek costs the host nothing.
    std::uint64_t position = 0;
    // What the handle's read buffer holds: the file's bytes from aheadStart,
    // aheadLength of them (0: nothing). A handle's first read goes to the host
    // as asked; later reads the buffer cannot answer fill it.
    std::uint64_t aheadStart = 0;
    std::size_t aheadLength = 0;
    bool readBefore = false;
  };
  struct Outcome;
  struct Location;
  // Whether a function moves bytes (read, write), which a short-transfer fault can cut.
  enum class Moves { Nothing, Bytes };

  template <typename Body>
  Outcome Perform(std::uint8_t function, Moves moves, Body&& body);
  std::optional<DosFault> Strike(std::uint8_t function, Moves moves);
  CriticalAction RaiseCriticalError(CriticalError error);
  void RecordError(std::uint16_t error, std::uint16_t extendedError);
  void Count(std::uint8_t function) const { ++calls_[function]; }
  Outcome Resolve(std::string_view name, Location& location) const;
  Outcome OpenFound(const Location& location, std::uint8_t access);
  // The host directory that holds the location's last component.
  std::string HostDirectoryOf(const Location& location) const;
  std::uint8_t AttributesOf(const std::string& hostPath, const std::string& name, bool directory) const;
  OpenFile* FileFor(std::uint16_t handle);
  // Reads `count` bytes at the file's position into `to` from the host (through
  // the handle's read buffer where it can): the bytes moved, or empty when a
  // host read failed.
  std::optional<std::size_t> ReadFromHost(std::uint16_t handle, OpenFile& file, std::uint8_t* to, std::size_t count);

  Machine& machine_;
  DosVersion version_{};
  std::array<std::optional<Drive>, 26> drives_{};
  std::uint8_t currentDrive_ = 2;  // C:
  std::array<std::optional<OpenFile>, 20> handles_{};
  // One read buffer, for the handle that filled it last (aheadHandle_): the
  // shell reads one file at a time, and a buffer a handle would cost up to
  // twenty times the memory. Allocated at its first fill.
  static constexpr std::size_t kReadAhead = 32768;
  std::vector<std::uint8_t> readBuffer_;
  std::uint16_t aheadHandle_ = 0;
  std::array<std::uint8_t, 128> defaultTransferArea_{};  // the program segment's own, at offset 80h
  std::span<std::uint8_t> transferArea_;
  std::map<std::string, std::uint8_t> keptAttributes_;   // hidden, system, archive set by 43h, by host path
  std::map<std::uint32_t, CriticalErrorCallback> criticalHandlers_;
  DosExtendedError extendedError_{};
  std::vector<DosFault> faults_;
  int pendingHostError_ = 0;  // a HostError fault waiting for the function's first host call
  // Whether the host call about to be made fails by an injected fault (errno is then set).
  bool HostCallFails();
  mutable std::array<std::uint64_t, 256> calls_{};
};

// Day of the week of a Gregorian date, 0 Sunday .. 6 Saturday.
int GregorianWeekday(int year, int month, int day);

}  // namespace kestran::pc
