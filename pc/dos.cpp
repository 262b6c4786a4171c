/*
 * Answers the shell's DOS calls from directories of the host. Calls that can fail go through
 * Perform, which counts them, lets an injected fault strike, runs the function's body and takes
 * critical errors to the handler behind vector 24h. Bodies that take a name resolve it to a drive,
 * a directory and a last part before touching the host; those that take a handle look it up in the
 * handle table. Open files keep their own position there and share a single read-ahead buffer,
 * which every write invalidates. Failures are recorded for ExtendedError.
 */
#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "pc/dos_host.h"
#include "pc/dos_internal.h"
#include "pc/dos_names.h"
#include "pc/machine.h"

namespace kestran::pc {

namespace fs = std::filesystem;
using namespace dos_names;
using namespace dos_host;

namespace {

// Its table entry is four bytes at 0000:0090, as 24h * 4 = 90h.
constexpr std::uint8_t kCriticalErrorVector = 0x24;
// Handles 0 to 4 are the standard devices, so the search for a free file handle begins at 5.
constexpr std::size_t kFirstFileHandle = 5;
constexpr std::size_t kStandardHandles = 5;
// Added to a critical error's code to give its extended error: code 0 becomes 13h, code 2 becomes
// 15h.
constexpr std::uint16_t kCriticalErrorBase = 0x13;
constexpr std::uint8_t kAccessRead = 0;
constexpr std::uint8_t kAccessWrite = 1;
constexpr std::uint8_t kAccessReadWrite = 2;

// Low byte first, as the PC stores words: 1234h becomes 34h, 12h. The area must have both bytes at
// `at`.
void Put16(std::span<std::uint8_t> area, std::size_t at, std::uint16_t value) {
  area[at] = static_cast<std::uint8_t>(value & 0xFF);
  area[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Keeps segment and offset apart instead of forming the linear address, so 1000:0010 and 1001:0000
// are different keys although they name the same byte. A vector must therefore hold exactly the
// pair that was registered.
std::uint32_t AddressKey(FarAddress address) {
  return static_cast<std::uint32_t>(address.segment) << 16 | address.offset;
}

}  // namespace

// An extendedError of 0 means that the plain error code also serves as the extended one (see
// RecordError).
DosFault DosFault::Error(std::uint8_t function, std::uint16_t error, std::uint16_t extendedError) {
  DosFault fault;
  fault.kind = Kind::Error;
  fault.function = function;
  fault.error = error;
  fault.extendedError = extendedError;
  return fault;
}

DosFault DosFault::Critical(std::uint8_t function, CriticalError critical) {
  DosFault fault;
  fault.kind = Kind::Critical;
  fault.function = function;
  fault.critical = critical;
  return fault;
}

// The handler is told of a general failure, while the extended error set here takes precedence in
// RecordError and names the sharing violation.
DosFault DosFault::SharingViolation(std::uint8_t function) {
  DosFault fault = Critical(function, CriticalError::GeneralFailure);
  fault.extendedError = dos_error::kSharingViolation;
  return fault;
}

// The function still runs, but its body gets `bytes` as an upper limit; Strike passes this fault
// over for functions that move no bytes.
DosFault DosFault::ShortTransfer(std::uint8_t function, std::uint16_t bytes) {
  DosFault fault;
  fault.kind = Kind::ShortTransfer;
  fault.function = function;
  fault.bytes = bytes;
  return fault;
}

// The error is an errno value. Perform keeps it pending until the body's first HostCallFails takes
// it in place of a host call.
DosFault DosFault::Host(std::uint8_t function, int hostError) {
  DosFault fault;
  fault.kind = Kind::HostError;
  fault.function = function;
  fault.hostError = hostError;
  return fault;
}

int GregorianWeekday(int year, int month, int day) {
  // Sakamoto's method: 0 is Sunday.
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year. For 1 January 2000: 1999 + 499 - 19 + 4 + 0 + 1 = 2484, and 2484 % 7 = 6, a
  // Saturday. The month must be 1 to 12, as it indexes the table.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// Until SetTransferArea is called, search results go to an area of the object's own.
Dos::Dos(Machine& machine) : machine_(machine), transferArea_(defaultTransferArea_) {
  // Standard input, output, error, auxiliary and printer.
  for (std::size_t handle = 0; handle < kStandardHandles; ++handle) {
    // Descriptor -1 marks a device: reads give no bytes, writes are accepted whole, and there is
    // nothing to close on the host.
    handles_[handle] = OpenFile{-1, kAccessReadWrite, 0};
  }
}

Dos::~Dos() {
  for (const std::optional<OpenFile>& file : handles_) {
    if (file && file->descriptor >= 0) ::close(file->descriptor);
  }
}

// --- Console, program, clock, vectors -------------------------------------------

void Dos::DirectConsoleOutput(std::uint8_t character) {
  Count(dos_function::kDirectConsoleOutput);
  HostPort* host = machine_.Host();
  if (host == nullptr) return;
  if (character == 7) {
    host->Bell(machine_);
  } else {
    // The length is given explicitly, so a zero byte is passed on as a character too.
    const char text[1] = {static_cast<char>(character)};
    host->ConsoleWrite(std::string_view(text, 1));
  }
}

// Does not return: the exception unwinds to whoever runs the program. The text line is flushed
// before that, while the program's output can still reach the screen.
void Dos::Exit(std::uint8_t code) {
  Count(dos_function::kExit);
  machine_.Video().FlushTextLine();
  throw ProgramTerminated{code};
}

DosDate Dos::GetDate() const {
  Count(dos_function::kGetDate);
  return machine_.Today();
}

DosTime Dos::GetTime() const {
  Count(dos_function::kGetTime);
  // DOS turns the tick count into a time of day in hundredths of a second.
  const std::uint64_t hundredths = static_cast<std::uint64_t>(machine_.Ticks()) * 8640000u / kTicksPerDay;
  // Half a day, 786520 ticks, gives 4320000 hundredths and so 12:00:00.00. The product above needs
  // 64 bits; this one alone is about 6.8 million million.
  DosTime t;
  t.hours = static_cast<std::uint8_t>(hundredths / 360000u);
  t.minutes = static_cast<std::uint8_t>(hundredths / 6000u % 60u);
  t.seconds = static_cast<std::uint8_t>(hundredths / 100u % 60u);
  t.hundredths = static_cast<std::uint8_t>(hundredths % 100u);
  return t;
}

DosVersion Dos::GetVersion() const {
  Count(dos_function::kGetVersion);
  return version_;
}

// The vector table starts at 0000:0000 with four bytes to a vector, the offset in the first word
// and the segment in the second.
FarAddress Dos::GetVector(std::uint8_t number) const {
  Count(dos_function::kGetVector);
  const auto at = static_cast<std::uint16_t>(number * 4);
  return {machine_.Read16(0, static_cast<std::uint16_t>(at + 2)), machine_.Read16(0, at)};
}

// Changes the table only. For vector 24h a callback must also be registered under the same segment
// and offset before a critical error occurs.
void Dos::SetVector(std::uint8_t number, FarAddress address) {
  Count(dos_function::kSetVector);
  const auto at = static_cast<std::uint16_t>(number * 4);
  machine_.Write16(0, at, address.offset);
  machine_.Write16(0, static_cast<std::uint16_t>(at + 2), address.segment);
}

// Reading does not clear the record, and a later success in Perform leaves it standing, so it
// describes the last failure rather than the last call.
DosExtendedError Dos::ExtendedError() const {
  Count(dos_function::kExtendedError);
  if (version_.major < 3) return {};  // no such function before DOS 3
  return extendedError_;
}

// Registering the same address again replaces the callback. It takes effect once vector 24h points
// at that address.
void Dos::RegisterCriticalErrorHandler(FarAddress address, CriticalErrorCallback handler) {
  criticalHandlers_[AddressKey(address)] = std::move(handler);
}

// --- Faults and critical errors ----------------------------------------------------

std::optional<DosFault> Dos::Strike(std::uint8_t function, Moves moves) {
  // The first fault in the list that fits the call wins. One that still has calls to skip uses one
  // up and lets the search go on, so a later fault may strike the same call. With skip 2 and count
  // 1, the third fitting call is struck and the fault is gone.
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->function && *it->function != function) continue;
    if (it->kind == DosFault::Kind::ShortTransfer && moves != Moves::Bytes) continue;
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    // Copied before the erase below, which would leave the iterator without its element. A count
    // that starts at 0 is not counted down, so that fault stays in force.
    DosFault struck = *it;
    if (it->count > 0 && --it->count == 0) faults_.erase(it);
    return struck;
  }
  return std::nullopt;
}

void Dos::RecordError(std::uint16_t error, std::uint16_t extendedError) {
  extendedError_ = Describe(extendedError != 0 ? extendedError : error);
}

// The vector is read from the PC's memory at each error, so the handler the program has installed
// at that moment is the one asked.
CriticalAction Dos::RaiseCriticalError(CriticalError error) {
  const auto at = static_cast<std::uint16_t>(kCriticalErrorVector * 4);
  const FarAddress vector{machine_.Read16(0, static_cast<std::uint16_t>(at + 2)), machine_.Read16(0, at)};
  if (vector.segment == kDosCriticalHandlerSegment && vector.offset == kDosCriticalHandlerOffset) {
    return CriticalAction::Fail;  // the DOS default handler, as if the user had answered "Fail"
  }
  // The address is only a key to a host callback; no PC code is run at it.
  const auto found = criticalHandlers_.find(AddressKey(vector));
  if (found == criticalHandlers_.end()) {
    throw std::logic_error("vector 24h points at no registered critical-error handler");
  }
  const CriticalErrorCallback handler = found->second;  // the handler may register again
  // DOS enters the handler with interrupts off; its IRET restores the caller's flags.
  const bool enabled = machine_.InterruptsEnabled();
  machine_.DisableInterrupts();
  const std::uint8_t answer = handler(error);
  // The flag goes back to its state before the call in both cases, even if the handler switched
  // interrupts itself.
  if (enabled) {
    machine_.EnableInterrupts();
  } else {
    machine_.DisableInterrupts();
  }
  // Only 0, 1 and 2 have meanings of their own. The DOS answer 3, fail, and every other value take
  // the default.
  switch (answer) {
    case 0:
      return CriticalAction::Ignore;
    case 1:
      return CriticalAction::Retry;
    case 2:
      return CriticalAction::Abort;
    default:
      return CriticalAction::Fail;
  }
}

// Runs one function that can fail: an injected fault strikes first; a
// critical error goes to the handler, whose answer decides: "ignore" returns
// as if nothing had been asked (carry clear, AX 0), "retry" runs the function
// again, "abort" ends the program, "fail" returns error 53h.
template <typename Body>
Dos::Outcome Dos::Perform(std::uint8_t function, Moves moves, Body&& body) {
  // Counted once for the call, outside the loop, so a retry does not count again.
  Count(function);
  for (;;) {
    Outcome outcome;
    // Struck anew on each pass: a fault with count 1 is used up by the first try, and a retry then
    // reaches the body.
    const std::optional<DosFault> fault = Strike(function, moves);
    if (fault && fault->kind == DosFault::Kind::Error) {
      outcome = Outcome::Failure(fault->error);
      outcome.extendedError = fault->extendedError;
    } else if (fault && fault->kind == DosFault::Kind::Critical) {
      outcome = Outcome::Critical(fault->critical);
      outcome.extendedError = fault->extendedError;
    } else {
      std::optional<std::uint16_t> limit;
      if (fault && fault->kind == DosFault::Kind::ShortTransfer) limit = fault->bytes;
      pendingHostError_ = fault && fault->kind == DosFault::Kind::HostError ? fault->hostError : 0;
      outcome = body(limit);
      // A body may return before it makes a host call. Clearing the rest keeps this fault from
      // striking an unrelated function later.
      pendingHostError_ = 0;
    }
    if (outcome.critical) {
      // Recorded before the handler is called, so that the handler can already ask ExtendedError
      // what went wrong.
      RecordError(static_cast<std::uint16_t>(kCriticalErrorBase + static_cast<std::uint16_t>(*outcome.critical)),
                  outcome.extendedError);
      switch (RaiseCriticalError(*outcome.critical)) {
        case CriticalAction::Ignore:
          return Outcome::Success(0);
        case CriticalAction::Retry:
          continue;
        case CriticalAction::Abort:
          // Exit throws, so control does not run on into the next case.
          Exit(0);
        case CriticalAction::Fail:
          // Returns without another RecordError: the caller sees 53h, while ExtendedError still
          // gives the critical error behind it.
          return Outcome::Failure(dos_error::kFailOnCriticalError);
      }
    }
    if (outcome.carry) RecordError(static_cast<std::uint16_t>(outcome.value), outcome.extendedError);
    return outcome;
  }
}

// Stands in front of a host call as "or this one fails". It sets errno as the call would have, so
// the caller's ordinary error path runs, and it fails only once: after a pending EINTR the loop
// goes round and makes the real call.
bool Dos::HostCallFails() {
  if (pendingHostError_ == 0) return false;
  errno = pendingHostError_;
  pendingHostError_ = 0;
  return true;
}

// Null for a number beyond the table and for a free slot alike; callers turn both into the invalid
// handle error.
Dos::OpenFile* Dos::FileFor(std::uint16_t handle) {
  if (handle >= handles_.size() || !handles_[handle]) return nullptr;
  return &*handles_[handle];
}

// --- Current drive and directory ---------------------------------------------------

std::uint8_t Dos::SelectDrive(std::uint8_t drive) {
  Count(dos_function::kSelectDrive);
  // Drive 0 is A:. An unmapped or too high number changes nothing and raises no error; the caller
  // has to compare with CurrentDrive to notice.
  if (drive < drives_.size() && drives_[drive]) currentDrive_ = drive;
  // The number of drive slots, whether or not each is mapped.
  return static_cast<std::uint8_t>(drives_.size());
}

std::uint8_t Dos::CurrentDrive() const {
  Count(dos_function::kCurrentDrive);
  return currentDrive_;
}

// Every check comes before the assignment to drive.current, so a failure leaves the old directory
// in place. The drive's own directory changes, not the current drive.
DosResult Dos::SetCurrentDirectory(std::string_view path) {
  return Perform(dos_function::kSetCurrentDirectory, Moves::Nothing, [&](std::optional<std::uint16_t>) {
           Location location;
           if (Outcome resolved = Resolve(path, location); !resolved.Succeeded()) return resolved;
           Drive& drive = *drives_[location.drive];
           if (!location.last.empty()) {
             const fs::path directory = HostDirectoryOf(location);
             if (HasWildcards(location.last)) return Outcome::Failure(dos_error::kPathNotFound);
             const std::optional<std::string> found = FindEntry(directory, drive.root, location.last);
             if (!found) return Outcome::Failure(dos_error::kPathNotFound);
             const std::optional<HostEntry> entry = Inspect(directory / *found);
             if (!entry || !entry->directory) return Outcome::Failure(dos_error::kPathNotFound);
             // The name as the host spells it is kept, not the one typed, so that later host paths
             // built from it match on a case-sensitive file system.
             location.directory.push_back(*found);
           }
           if (JoinUpper(location.directory).size() > kLongestDirectory) {
             return Outcome::Failure(dos_error::kPathNotFound);
           }
           drive.current = std::move(location.directory);
           return Outcome::Success(0);
         })
      .Result();
}

DosResult Dos::CurrentDirectory(std::uint8_t drive, std::span<char, 64> buffer) {
  return Perform(dos_function::kCurrentDirectory, Moves::Nothing, [&](std::optional<std::uint16_t>) {
           // 0 means the current drive and 1 is A:, so 3 gives index 2, which is C:.
           const std::size_t index = drive == 0 ? currentDrive_ : static_cast<std::size_t>(drive - 1);
           if (index >= drives_.size() || !drives_[index]) return Outcome::Failure(dos_error::kInvalidDrive);
           const std::string path = JoinUpper(drives_[index]->current);
           // One byte is held back for the closing NUL, which leaves 63 characters for the path.
           const std::size_t length = std::min(path.size(), buffer.size() - 1);
           std::copy_n(path.begin(), length, buffer.begin());
           buffer[length] = '\0';
           return Outcome::Success(0x0100);
         })
      .Result();
}

// --- Files ---------------------------------------------------------------------------

Dos::Outcome Dos::OpenFound(const Location& location, std::uint8_t access) {
  // The order of the checks decides what the caller sees. A read-only file on a write-protected
  // drive gives plain "access denied"; only a writable one there reaches the critical-error
  // handler.
  const Drive& drive = *drives_[location.drive];
  if (location.last.empty()) return Outcome::Failure(dos_error::kFileNotFound);
  if (HasWildcards(location.last)) return Outcome::Failure(dos_error::kFileNotFound);
  const std::optional<NamedEntry> named = FindNamed(HostDirectoryOf(location), drive.root, location.last);
  if (!named) return Outcome::Failure(dos_error::kFileNotFound);
  const fs::path& path = named->path;
  const HostEntry* entry = &named->entry;
  if (entry->directory) return Outcome::Failure(dos_error::kAccessDenied);
  const bool writing = access != kAccessRead;
  if (writing && IsReadOnly(*entry)) return Outcome::Failure(dos_error::kAccessDenied);
  if (writing && drive.access == DriveAccess::WriteProtected) return Outcome::Critical(CriticalError::WriteProtected);

  std::size_t handle = kFirstFileHandle;
  while (handle < handles_.size() && handles_[handle]) ++handle;
  // Checked before the host opens the file, so a full table leaves no descriptor behind without an
  // owner.
  if (handle >= handles_.size()) return Outcome::Failure(dos_error::kTooManyOpenFiles);
  const int flags = (access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR) | O_CLOEXEC;
  const int descriptor = HostCallFails() ? -1 : OpenBeneath(drive.root, path, flags);
  if (descriptor < 0) return Outcome::Failure(ErrorOfHost(errno));
  handles_[handle] = OpenFile{descriptor, access, location.drive};
  return Outcome::Success(static_cast<std::uint32_t>(handle));
}

DosResult Dos::Open(std::string_view name, std::uint8_t mode) {
  return Perform(dos_function::kOpen, Moves::Nothing, [&](std::optional<std::uint16_t>) {
           // Only the low three bits choose the access; the sharing bits above are dropped. 42h
           // becomes 2, read and write, while 3 to 7 are refused.
           const auto access = static_cast<std::uint8_t>(mode & 7);
           if (access > kAccessReadWrite) return Outcome::Failure(dos_error::kInvalidAccessCode);
           Location location;
           if (Outcome resolved = Resolve(name, location); !resolved.Succeeded()) return resolved;
           return OpenFound(location, access);
         })
      .Result();
}

DosResult Dos::Close(std::uint16_t handle) {
  return Perform(dos_function::kClose, Moves::Nothing, [&](std::optional<std::uint16_t>) {
           OpenFile* file = FileFor(handle);
           if (file == nullptr) return Outcome::Failure(dos_error::kInvalidHandle);
           // The handle is gone whatever the host says; a failing close (the
           // data may not have reached the disk) is reported.
           const bool failed = file->descriptor >= 0 && (HostCallFails() || ::close(file->descriptor) != 0);
           // Taken at once, before later calls can change errno.
           const int error = errno;
           handles_[handle].reset();
           if (failed) return Outcome::Failure(ErrorOfHost(error));
           return Outcome::Success(0);
         })
      .Result();
}

DosResult Dos::Read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
  return Perform(dos_function::kRead, Moves::Bytes, [&](std::optional<std::uint16_t> limit) {
           OpenFile* file = FileFor(handle);
           if (file == nullptr) return Outcome::Failure(dos_error::kInvalidHandle);
           if (file->access == kAccessWrite) return Outcome::Failure(dos_error::kAccessDenied);
           // The byte count has to fit a 16-bit register, so a larger buffer is filled with at
           // most 65535 bytes per call.
           std::size_t count = std::min<std::size_t>(buffer.size(), 0xFFFF);
           if (limit) count = std::min<std::size_t>(count, *limit);
           if (file->descriptor < 0) return Outcome::Success(0);  // the devices have nothing to give
           const std::optional<std::size_t> done = ReadFromHost(handle, *file, buffer.data(), count);
           // The position has not moved yet, so a retry chosen by the handler reads the same bytes
           // again.
           if (!done) return Outcome::Critical(CriticalError::ReadFault);
           file->position += *done;
           return Outcome::Success(static_cast<std::uint32_t>(*done));
         })
      .Result();
}

// A handle's first read, and any of kReadAhead bytes or more, goes straight to the host. A later
// small read fills the shared buffer from the current position, and the reads after it are served
// from there. Gives nothing on a host error and 0 at the end of the file; moving the position is
// left to Read.
std::optional<std::size_t> Dos::ReadFromHost(std::uint16_t handle, OpenFile& file, std::uint8_t* to,
                                             std::size_t count) {
  // A read the buffer holds whole: what the host read would have moved. The
  // host call it stands for can still be made to fail.
  const std::uint64_t position = file.position;
  if (count == 0) return 0;
  // The request must lie wholly inside the window. With 50 bytes held from 100 on, 30 bytes at 120
  // end at 150 and fit; 31 bytes go to the host.
  if (file.aheadLength != 0 && position >= file.aheadStart &&
      position + count <= file.aheadStart + file.aheadLength) {
    if (HostCallFails()) return std::nullopt;
    std::memcpy(to, readBuffer_.data() + (position - file.aheadStart), count);
    return count;
  }
  // Asks for `want` bytes until `need` of them arrived or the file ended (a
  // read ahead takes what one host read gives, once it holds this read's bytes).
  auto readHost = [&](std::uint8_t* into, std::size_t want, std::size_t need) -> std::optional<std::size_t> {
    std::size_t done = 0;
    while (done < need) {
      const ssize_t got = HostCallFails()
                              ? -1
                              : ::pread(file.descriptor, into + done, want - done, static_cast<off_t>(position + done));
      if (got < 0 && errno == EINTR) continue;
      // Bytes that arrived before the error are given up with it: the caller either gets the read
      // or a failure.
      if (got < 0) return done >= count ? std::optional<std::size_t>(done) : std::nullopt;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  };
  // Length 0 means nothing is held. It is set before the buffer is touched, so a failed refill
  // cannot leave a window over bytes that are no longer there.
  file.aheadLength = 0;
  if (!file.readBefore || count >= kReadAhead) {
    file.readBefore = true;
    return readHost(to, count, count);
  }
  // A handle that reads again reads on: the buffer takes the bytes from here
  // on, and the handle that held it before no longer has them.
  if (aheadHandle_ < handles_.size() && handles_[aheadHandle_]) handles_[aheadHandle_]->aheadLength = 0;
  aheadHandle_ = handle;
  std::vector<std::uint8_t>& buffer = readBuffer_;
  buffer.resize(kReadAhead);
  const std::optional<std::size_t> got = readHost(buffer.data(), kReadAhead, count);
  if (!got) return std::nullopt;
  // The host may have given more than was asked for, or less at the end of the file.
  const std::size_t moved = std::min(*got, count);
  std::memcpy(to, buffer.data(), moved);
  // The window includes the bytes just handed out, so seeking back to them and reading again needs
  // no host read.
  file.aheadStart = position;
  file.aheadLength = *got;
  return moved;
}

DosResult Dos::Write(std::uint16_t handle, std::span<const std::uint8_t> data) {
  // The files may change: no read buffer holds their bytes any longer.
  for (std::optional<OpenFile>& open : handles_) {
    // Done for all handles, because another one may be open on the same file and would otherwise
    // return old bytes.
    if (open) open->aheadLength = 0;
  }
  return Perform(dos_function::kWrite, Moves::Bytes, [&](std::optional<std::uint16_t> limit) {
           OpenFile* file = FileFor(handle);
           if (file == nullptr) return Outcome::Failure(dos_error::kInvalidHandle);
           if (file->access == kAccessRead) return Outcome::Failure(dos_error::kAccessDenied);
           std::size_t count = std::min<std::size_t>(data.size(), 0xFFFF);
           if (limit) count = std::min<std::size_t>(count, *limit);
           // Only standard error reaches the host. Other device writes vanish, yet report every
           // byte as written.
           if (file->descriptor < 0) {
             if (handle == kStandardErrorHandle && machine_.Host() != nullptr) {
               machine_.Host()->ErrorWrite(std::string_view(reinterpret_cast<const char*>(data.data()), count));
             }
             return Outcome::Success(static_cast<std::uint32_t>(count));
           }
           const std::optional<Drive>& drive = drives_[file->drive];
           if (drive && drive->access == DriveAccess::WriteProtected) {
             return Outcome::Critical(CriticalError::WriteProtected);
           }
           // In DOS a write of no bytes sets the file's length to the position: at 100 in a file
           // of 300 bytes, the last 200 go. The test is on the data, not on count, so a
           // short-transfer fault with limit 0 does not cut the file.
           if (data.empty()) {
             if (HostCallFails() || ::ftruncate(file->descriptor, static_cast<off_t>(file->position)) != 0) {
               return Outcome::Critical(CriticalError::WriteFault);
             }
             return Outcome::Success(0);
           }
           std::size_t done = 0;
           // The host may take only part at a time, so the loop goes on behind what is done.
           while (done < count) {
             const ssize_t put = HostCallFails() ? -1 : ::pwrite(file->descriptor, data.data() + done, count - done,
                                          static_cast<off_t>(file->position + done));
             if (put < 0 && errno == EINTR) continue;
             if (put < 0 && errno == ENOSPC) break;  // a full disk: DOS reports fewer bytes written
             if (put < 0) return Outcome::Critical(CriticalError::WriteFault);
             done += static_cast<std::size_t>(put);
           }
           // Moved only by what was written. After a write fault the position is still the old
           // one, and a retry writes the whole block again from its start.
           file->position += done;
           return Outcome::Success(static_cast<std::uint32_t>(done));
         })
      .Result();
}

DosSeekResult Dos::Seek(std::uint16_t handle, std::uint8_t method, std::uint32_t offset) {
  // Keeps the whole outcome instead of calling Result, because the new position needs 32 bits.
  const Outcome outcome = Perform(dos_function::kSeek, Moves::Nothing, [&](std::optional<std::uint16_t>) {
    OpenFile* file = FileFor(handle);
    if (file == nullptr) return Outcome::Failure(dos_error::kInvalidHandle);
    if (method > 2) return Outcome::Failure(dos_error::kInvalidFunction);
    if (file->descriptor < 0) return Outcome::Success(0);
    if (HostCallFails()) return Outcome::Critical(CriticalError::SeekError);
    std::uint64_t base = 0;
    if (method == 1) base = file->position;
    if (method == 2) {
      struct stat info {};
      if (::fstat(file->descriptor, &info) != 0) return Outcome::Critical(CriticalError::SeekError);
      base = static_cast<std::uint64_t>(info.st_size);
    }
    // DX:CX is added modulo 2^32, so a negative offset from the end moves back.
    const auto target = static_cast<std::uint32_t>(base + offset);
    // In a file of 300 bytes, method 2 with FFFFFFF6h (-10) gives 290. The host's own file pointer
    // is not used: reads and writes pass this position themselves. It may lie beyond the end.
    file->position = target;
    return Outcome::Success(target);
  });
  if (outcome.carry) return {true, static_cast<std::uint16_t>(outcome.value), 0};
  return {false, 0, outcome.value};
}

DosResult Dos::GetFileAttributes(std::string_view name) {
  return Perform(dos_function::kFileAttributes, Moves::Nothing, [&](std::optional<std::uint16_t>) {
           Location location;
           if (Outcome resolved = Resolve(name, location); !resolved.Succeeded()) return resolved;
           // An empty last part means the path names no entry in a directory, so there are no
           // attributes to give.
           if (location.last.empty() || HasWildcards(location.last)) return Outcome::Failure(dos_error::kFileNotFound);
           const Drive& drive = *drives_[location.drive];
           const std::optional<NamedEntry> named = FindNamed(HostDirectoryOf(location), drive.root, location.last);
           if (!named) return Outcome::Failure(dos_error::kFileNotFound);
           return Outcome::Success(AttributesOf(named->path.string(), named->name, named->entry.directory));
         })
      .Result();
}

DosResult Dos::SetFileAttributes(std::string_view name, std::uint8_t attributes) {
  return Perform(dos_function::kFileAttributes, Moves::Nothing, [&](std::optional<std::uint16_t>) {
           // These two bits say what an entry is and cannot be set; they are refused before the
           // name is even looked at.
           if ((attributes & (file_attribute::kDirectory | file_attribute::kVolumeLabel)) != 0) {
             return Outcome::Failure(dos_error::kAccessDenied);
           }
           Location location;
           if (Outcome resolved = Resolve(name, location); !resolved.Succeeded()) return resolved;
           if (location.last.empty() || HasWildcards(location.last)) return Outcome::Failure(dos_error::kFileNotFound);
           const Drive& drive = *drives_[location.drive];
           // Comes before the search, so a missing file on a protected drive raises the critical
           // error as well.
           if (drive.access == DriveAccess::WriteProtected) return Outcome::Critical(CriticalError::WriteProtected);
           const std::optional<NamedEntry> named = FindNamed(HostDirectoryOf(location), drive.root, location.last);
           if (!named) return Outcome::Failure(dos_error::kFileNotFound);
           const fs::path& path = named->path;
           const HostEntry* entry = &named->entry;
           // Read-only is the host's write permission: clearing it gives the owner write access back.
           const bool readOnly = (attributes & file_attribute::kReadOnly) != 0;
           // Setting read-only turns 0644 into 0444, and clearing it gives 0644 again. Only the
           // owner's write bit comes back: 0664 ends as 0644.
           const mode_t mode =
               readOnly ? static_cast<mode_t>(entry->mode & 07555) : static_cast<mode_t>(entry->mode | 0200);
           if (::chmod(path.c_str(), mode & 07777) != 0) return Outcome::Failure(dos_error::kAccessDenied);
           // Remembered only once the host has accepted the mode. The entry is keyed by host path
           // and replaced whole, so a bit left out of this call is cleared.
           keptAttributes_[path.string()] = static_cast<std::uint8_t>(attributes & kKeptAttributes);
           return Outcome::Success(0);
         })
      .Result();
}

// Keeps a view, not a copy: the memory must stay valid as long as a FindFirst may write to it.
void Dos::SetTransferArea(std::span<std::uint8_t> area) {
  Count(dos_function::kSetTransferArea);
  transferArea_ = area;
}

DosResult Dos::FindFirst(std::string_view name, std::uint16_t attributes) {
  return Perform(dos_function::kFindFirst, Moves::Nothing, [&](std::optional<std::uint16_t>) {
           Location location;
           if (Outcome resolved = Resolve(name, location); !resolved.Succeeded()) return resolved;
           if (location.last.empty()) return Outcome::Failure(dos_error::kPathNotFound);
           const Drive& drive = *drives_[location.drive];
           const fs::path directory = HostDirectoryOf(location);

           std::vector<std::string> candidates;
           if (HasWildcards(location.last)) {
             std::error_code error;
             // The error code form does not throw. A directory that cannot be read ends the loop,
             // and the search reports no more files.
             for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
               std::string entryName = it->path().filename().string();
               if (MatchesPattern(location.last, entryName)) candidates.push_back(std::move(entryName));
             }
             // The host lists a directory in no fixed order; sorting makes the same pattern find
             // the same file first each time.
             std::sort(candidates.begin(), candidates.end());
           } else if (const std::optional<std::string> found = FindEntry(directory, drive.root, location.last)) {
             candidates.push_back(*found);
           }

           // Hidden, system and directory entries match only when the mask names them.
           const std::uint8_t special = file_attribute::kHidden | file_attribute::kSystem | file_attribute::kDirectory;
           for (const std::string& candidate : candidates) {
             const fs::path path = directory / candidate;
             const std::optional<HostEntry> entry = Inspect(path);
             // The entry may have vanished since the listing, or lead outside the drive's root;
             // the search then goes on with the next one.
             if (!entry || !Reachable(path, drive.root)) continue;
             const std::uint8_t found = AttributesOf(path.string(), candidate, entry->directory);
             // A directory (10h) with mask 0 leaves 10h and is passed over; with mask 10h nothing
             // is left and it matches. Read-only and archive are not in `special`, so they do not
             // keep a file from being found.
             if ((found & special & ~attributes) != 0) continue;

             // Built here in full and copied at the end, so a search that finds nothing leaves the
             // caller's area as it was. The zeros also serve as the name's NUL and as the stamp
             // when StampOf has none.
             std::array<std::uint8_t, transfer_area::kSize> area{};
             area[0] = static_cast<std::uint8_t>(location.drive + 1);
             const std::array<char, 11> field = TemplateOf(location.last);
             std::copy(field.begin(), field.end(), area.begin() + 1);
             area[12] = static_cast<std::uint8_t>(attributes & 0xFF);
             area[transfer_area::kAttribute] = found;
             if (const std::optional<DosStamp> stamp = StampOf(entry->modified)) {
               Put16(area, transfer_area::kTime, stamp->time);
               Put16(area, transfer_area::kDate, stamp->date);
             }
             const auto size = entry->directory
                                   ? std::uint32_t{0}
                                   : static_cast<std::uint32_t>(std::min<std::uint64_t>(entry->size, 0xFFFFFFFFu));
             // Two words, the low one first: 70000 is 11170h, stored as 1170h and then 1.
             Put16(area, transfer_area::kFileSize, static_cast<std::uint16_t>(size & 0xFFFF));
             Put16(area, transfer_area::kFileSize + 2, static_cast<std::uint16_t>(size >> 16));
             const std::string shown = UpperCase(candidate).substr(0, 12);  // the field holds 8.3 and a NUL
             std::copy(shown.begin(), shown.end(), area.begin() + static_cast<std::ptrdiff_t>(transfer_area::kName));
             // A smaller transfer area gets only as much of the record's beginning as it can hold.
             std::copy_n(area.begin(), std::min(area.size(), transferArea_.size()), transferArea_.begin());
             return Outcome::Success(0);
           }
           return Outcome::Failure(dos_error::kNoMoreFiles);
         })
      .Result();
}

}  // namespace kestran::pc
