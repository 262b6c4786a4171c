#include "hosts/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <streambuf>
#include <system_error>

#include "hosts/common/ending_signals.h"

namespace kestran::common {

namespace {
// Whether the name reaches its file through a link that lives in /proc (the
// descriptor links behind /dev/stdout and /dev/fd/N): it names a file the
// process has open, to be written in place, since replacing the link would
// put a file of ours where /dev/stdout was.
bool LeadsThroughDescriptorLink(const std::string& path) {
  std::filesystem::path name(path);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat entry = {};
    if (lstat(name.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return false;
    std::error_code error;
    const std::filesystem::path parent = name.parent_path().empty() ? std::filesystem::path(".") : name.parent_path();
    const std::filesystem::path directory = std::filesystem::canonical(parent, error);
    if (error) return false;
    if (directory.string().rfind("/proc/", 0) == 0) return true;
    const std::filesystem::path target = std::filesystem::read_symlink(name, error);
    if (error) return false;
    name = target.is_absolute() ? target : parent / target;
  }
  return false;
}
}  // namespace

// A stream buffer over the descriptor that keeps the first write failure.
class OutputFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(OutputFile& owner) : owner_(owner) { setp(space_, space_ + sizeof space_); }

  int sync() override { return Drain() ? 0 : -1; }

 protected:
  int_type overflow(int_type character) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(character);
      pbump(1);
    }
    return traits_type::not_eof(character);
  }

 private:
  bool Drain() {
    const auto used = static_cast<std::size_t>(pptr() - pbase());
    setp(space_, space_ + sizeof space_);
    if (used == 0) return !owner_.Failed();
    return owner_.Write(std::string_view(space_, used));
  }

  OutputFile& owner_;
  char space_[8192];
};

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Fail(const std::string& reason) {
  if (failure_.empty()) failure_ = path_ + ": " + reason;
}

bool OutputFile::Open(const std::string& path, OutputAccess access) {
  Discard();
  path_ = path;
  failure_.clear();
  struct stat existing = {};
  if (stat(path.c_str(), &existing) == 0 &&
      (!S_ISREG(existing.st_mode) || LeadsThroughDescriptorLink(path))) {
    if (S_ISDIR(existing.st_mode)) {
      Fail("is a directory");
      return false;
    }
    // A device, a pipe, or a file the process has open: written in place.
    // The open never waits: a FIFO that nobody reads fails it (ENXIO)
    // instead of holding the run for ever.
    const int truncate = S_ISREG(existing.st_mode) ? O_TRUNC : 0;
    descriptor_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | truncate);
    if (descriptor_ < 0) {
      Fail(errno == ENXIO ? "a FIFO that nobody reads, or a device that is not there" : std::strerror(errno));
      return false;
    }
    // Written as any file is, each write waiting for room.
    const int status = fcntl(descriptor_, F_GETFL);
    if (status >= 0) fcntl(descriptor_, F_SETFL, status & ~O_NONBLOCK);
    return true;
  }
  const std::filesystem::path name(path);
  const std::string leaf = name.filename().string();
  if (leaf.empty() || leaf == "." || leaf == "..") {
    Fail("is a directory");
    return false;
  }
  std::string pattern = (name.parent_path() / ("." + leaf + ".XXXXXX")).string();
  descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor_ < 0) {
    Fail(std::strerror(errno));
    return false;
  }
  temporaryPath_ = pattern;
  // As a new file made with the default mask would be; mkostemp gives 0600,
  // which an owner-only file keeps.
  if (access == OutputAccess::Default) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor_, static_cast<mode_t>(0666 & ~mask));
  }
  return true;
}

bool OutputFile::Adopt(int descriptor, const std::string& name) {
  Discard();
  path_ = name;
  failure_.clear();
  descriptor_ = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (descriptor_ < 0) {
    Fail(std::strerror(errno));
    return false;
  }
  return true;
}

bool OutputFile::Write(std::string_view bytes) {
  if (descriptor_ < 0) {
    if (failure_.empty()) Fail("not open");
    return false;
  }
  if (Failed()) return false;
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      // Tried again, unless an ending signal broke in: then the run ends.
      if (errno == EINTR && EndingSignal() == 0) continue;
      if (failure_.empty()) interrupted_ = errno == EINTR;
      Fail(std::strerror(errno));
      return false;
    }
    if (written == 0) {
      Fail("nothing could be written");
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::ostream& OutputFile::Stream() {
  if (!stream_) {
    buffer_ = std::make_unique<Buffer>(*this);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
  }
  return *stream_;
}

bool OutputFile::Commit() {
  if (stream_) stream_->flush();
  if (descriptor_ < 0) {
    if (failure_.empty()) Fail("not open");
    return false;
  }
  if (Failed()) {
    Discard();
    return false;
  }
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (close(descriptor) != 0) {
    Fail(std::strerror(errno));
    Discard();
    return false;
  }
  if (!temporaryPath_.empty()) {
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
      Fail(std::strerror(errno));
      Discard();
      return false;
    }
    temporaryPath_.clear();
  }
  stream_.reset();
  buffer_.reset();
  return true;
}

void OutputFile::Discard() {
  stream_.reset();
  buffer_.reset();
  if (descriptor_ >= 0) {
    close(descriptor_);
    descriptor_ = -1;
  }
  if (!temporaryPath_.empty()) {
    unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

}  // namespace kestran::common
