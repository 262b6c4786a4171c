#pragma once
// A file the host writes (a shot, the sound log, a recorded tape), written so
// that nothing half-written is ever left under its name: the bytes go to a
// temporary file beside it, which replaces the name only when every byte is
// written. A symbolic link at the name is replaced, never written through. A
// name that is a device or a pipe (/dev/null, /dev/stdout, a FIFO) is written
// in place, since it cannot be replaced; so is a name that leads through one
// of the process's descriptor links (/dev/stdout, /dev/fd/N when they are a
// file), which would otherwise be replaced by a file of its own. A FIFO
// without a reader is a failure, never a wait. Every failure is kept and
// reported.
//
//   OutputFile log;
//   if (!log.Open(path)) report(log.Failure());
//   log.Stream() << "text";        // or log.Write(bytes)
//   if (!log.Commit()) report(log.Failure());   // else the file is there
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace kestran::common {

// The program's exit code when a file the host writes (a shot, the sound log,
// the recorded tape) could not be written; the reason goes to standard error.
inline constexpr int kOutputFailedExitCode = 4;

// Who may read the file: as the default mask allows, or its owner alone
// (mode 0600, for what holds what a user did, such as a recorded tape).
enum class OutputAccess { Default, OwnerOnly };

class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file that was not committed is removed.
  ~OutputFile();

  bool Open(const std::string& path, OutputAccess access = OutputAccess::Default);
  // A descriptor the caller has open (standard output), written in place
  // under `name`; Commit closes the duplicate taken here, not the descriptor.
  bool Adopt(int descriptor, const std::string& name);
  bool Write(std::string_view bytes);
  // A stream over the file; its failures end up in Failure() too.
  std::ostream& Stream();
  // Writes out what is buffered and puts the file in place.
  bool Commit();
  // Removes the temporary file; the name keeps what it held before.
  void Discard();

  bool IsOpen() const { return descriptor_ >= 0; }
  // The bytes go straight to the name (a device, a pipe, a descriptor), not
  // to a temporary file that Commit renames.
  bool WritesInPlace() const { return IsOpen() && temporaryPath_.empty(); }
  bool Failed() const { return !failure_.empty(); }
  // "PATH: reason" for the first failure.
  const std::string& Failure() const { return failure_; }
  // The first failure was a write that an ending signal broke into: the run
  // ends for the signal, and the failure is no news to tell.
  bool Interrupted() const { return interrupted_; }
  const std::string& Path() const { return path_; }

 private:
  class Buffer;
  void Fail(const std::string& reason);

  std::string path_;
  std::string temporaryPath_;  // empty when written in place
  int descriptor_ = -1;
  std::string failure_;
  bool interrupted_ = false;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
};

}  // namespace kestran::common
