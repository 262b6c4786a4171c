#include "desktop/dos_files.h"

#include <algorithm>
#include <optional>
#include <span>

#include "pc/machine.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

constexpr std::uint8_t kCriticalErrorVector = 0x24;
constexpr std::size_t kLongestName = 78;     // the name buffer holds 79 bytes with the NUL
constexpr std::uint16_t kFileAttributes = 0x27;  // normal, read-only, hidden, system, archive
constexpr std::int16_t kLastStandardHandle = 4;
constexpr std::uint8_t kSeekFromStart = 0;
constexpr std::uint8_t kCriticalErrorSet = 1;
constexpr std::uint8_t kAnswerIgnore = 0;

pc::Dos& DosOf(ShellState& state) { return state.machine->DosServices(); }

void RecordDosError(ShellState& state, std::uint16_t error) {
  state.dos.lastDosError = std::min(error, dos_service_error::kLargestDosError);
}

void RecordServiceError(ShellState& state, std::uint16_t code) { state.dos.lastDosError = code; }

// What every service does around its DOS calls. When it is made: saves vector
// 24h, installs the shell's critical-error handler, notes the DOS version and
// clears the last error and the critical-error flag. When it goes out of scope
// (every way out of the service): puts the saved vector back.
class ServiceFrame {
 public:
  explicit ServiceFrame(ShellState& state) : state_(state) {
    pc::Dos& dos = DosOf(state);
    state.dos.previousCriticalErrorHandler = dos.GetVector(kCriticalErrorVector);
    dos.RegisterCriticalErrorHandler(kCriticalErrorHandlerAddress, [&state](pc::CriticalError error) {
      return CriticalErrorHandler(state, error);
    });
    dos.SetVector(kCriticalErrorVector, kCriticalErrorHandlerAddress);
    state.dos.dosMajorVersion = dos.GetVersion().major;
    state.dos.lastDosError = dos_service_error::kNone;
    state.dos.criticalErrorFlag = 0;
  }
  ~ServiceFrame() { DosOf(state_).SetVector(kCriticalErrorVector, state_.dos.previousCriticalErrorHandler); }
  ServiceFrame(const ServiceFrame&) = delete;
  ServiceFrame& operator=(const ServiceFrame&) = delete;

 private:
  ShellState& state_;
};

// The call wrapper: issues one DOS function. Empty when CriticalErrorHandler
// ran during it: the service must then leave through its failure exit, and
// the error the handler recorded stands.
template <typename Call>
auto CallDos(ShellState& state, Call&& call) -> std::optional<decltype(call(DosOf(state)))> {
  auto result = call(DosOf(state));
  if (state.dos.criticalErrorFlag != 0) {
    state.dos.criticalErrorFlag = 0;
    return std::nullopt;
  }
  return result;
}

// Issues a function through the call wrapper and records its error when it
// returns with carry set. False: take the failure exit.
template <typename Call>
bool Issue(ShellState& state, Call&& call, pc::DosResult& result) {
  const std::optional<pc::DosResult> answer = CallDos(state, call);
  if (!answer) return false;
  result = *answer;
  if (result.carry) {
    RecordDosError(state, result.value);
    return false;
  }
  return true;
}

// Copies a name of 1 to 78 characters into the name buffer with its NUL.
bool ConvertName(ShellState& state, const std::string& name) {
  if (name.empty() || name.size() > kLongestName) {
    RecordServiceError(state, dos_service_error::kBadFileName);
    return false;
  }
  std::copy(name.begin(), name.end(), state.dos.nameBuffer.begin());
  state.dos.nameBuffer[name.size()] = '\0';
  return true;
}

std::string_view NameInBuffer(const ShellState& state) { return {state.dos.nameBuffer.data()}; }

bool SeekTo(ShellState& state, std::int16_t handle, std::uint32_t position) {
  const std::optional<pc::DosSeekResult> answer = CallDos(state, [&](pc::Dos& dos) {
    return dos.Seek(static_cast<std::uint16_t>(handle), kSeekFromStart, position);
  });
  if (!answer) return false;
  if (answer->carry) {
    RecordDosError(state, answer->error);
    return false;
  }
  return true;
}

bool ReadInto(ShellState& state, std::int16_t handle, std::span<std::uint8_t> bytes) {
  pc::DosResult result;
  if (!Issue(state, [&](pc::Dos& dos) { return dos.Read(static_cast<std::uint16_t>(handle), bytes); }, result)) {
    return false;
  }
  if (result.value < bytes.size()) {
    RecordServiceError(state, dos_service_error::kShortTransfer);
    return false;
  }
  return true;
}

bool OpenInFrame(ShellState& state, const std::string& name, std::int16_t& handle, FileAccess access) {
  if (!ConvertName(state, name)) return false;
  const std::optional<pc::DosResult> answer = CallDos(state, [&](pc::Dos& dos) {
    // Access code in bits 0..2; the sharing bits stay 0, the compatibility mode.
    return dos.Open(NameInBuffer(state), static_cast<std::uint8_t>(access));
  });
  if (!answer) return false;
  if (!answer->carry) {
    handle = static_cast<std::int16_t>(answer->value);
    return true;
  }
  if (answer->value == pc::dos_error::kAccessDenied && state.dos.dosMajorVersion >= 3) {
    // DOS 3 answers a file that another program holds with "access denied" too;
    // only the extended error tells a sharing or lock violation from it.
    const std::optional<pc::DosExtendedError> extended =
        CallDos(state, [](pc::Dos& dos) { return dos.ExtendedError(); });
    if (!extended) return false;
    if (extended->error == pc::dos_error::kSharingViolation || extended->error == pc::dos_error::kLockViolation) {
      RecordDosError(state, extended->error);
      return false;
    }
  }
  RecordDosError(state, answer->value);
  return false;
}

bool ReadStringInFrame(ShellState& state, std::int16_t handle, std::string& buffer) {
  if (buffer.empty()) {
    RecordServiceError(state, dos_service_error::kNothingToMove);
    return false;
  }
  // Bytes land in the string's own storage; a short read leaves what arrived.
  return ReadInto(state, handle, {reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()});
}

bool ReadBlockInFrame(ShellState& state, std::int16_t handle, void* buffer, std::uint32_t record,
                      std::uint16_t length) {
  if (length == 0) {
    RecordServiceError(state, dos_service_error::kNothingToMove);
    return false;
  }
  // r * L modulo 2^32, minus L: record 1 starts at byte 0, record 0 wraps far beyond any end.
  const std::uint32_t position = record * std::uint32_t{length} - std::uint32_t{length};
  if (!SeekTo(state, handle, position)) return false;
  return ReadInto(state, handle, {static_cast<std::uint8_t*>(buffer), length});
}

bool WriteBlockInFrame(ShellState& state, std::int16_t handle, const std::string& data) {
  if (data.empty()) {
    RecordServiceError(state, dos_service_error::kNothingToMove);
    return false;
  }
  const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
  pc::DosResult result;
  if (!Issue(state, [&](pc::Dos& dos) { return dos.Write(static_cast<std::uint16_t>(handle), bytes); }, result)) {
    return false;
  }
  if (result.value < data.size()) {
    RecordServiceError(state, dos_service_error::kShortTransfer);
    return false;
  }
  return true;
}

bool SizeInFrame(ShellState& state, const std::string& name, std::int32_t& size) {
  if (!ConvertName(state, name)) return false;
  const std::optional<pc::DosResult> areaSet = CallDos(state, [&](pc::Dos& dos) {
    dos.SetTransferArea(state.dos.transferArea);
    return pc::DosResult{};
  });
  if (!areaSet) return false;
  pc::DosResult result;
  if (!Issue(state, [&](pc::Dos& dos) { return dos.FindFirst(NameInBuffer(state), kFileAttributes); }, result)) {
    return false;
  }
  const auto& area = state.dos.transferArea;
  std::uint32_t bytes = 0;
  for (std::size_t i = 0; i < 4; ++i) bytes |= std::uint32_t{area[pc::transfer_area::kFileSize + i]} << (8 * i);
  size = static_cast<std::int32_t>(bytes);
  return true;
}

bool DirectoryInFrame(ShellState& state, const std::string& drive, std::string& directory) {
  std::uint8_t number = 0;  // the default drive
  if (!drive.empty()) {
    int code = static_cast<unsigned char>(drive[0]);
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    number = static_cast<std::uint8_t>(code - 64);  // A is 1; anything below A wraps to a drive DOS refuses
  }
  std::span<char, 64> answerArea(state.dos.nameBuffer.data(), 64);
  pc::DosResult result;
  if (!Issue(state, [&](pc::Dos& dos) { return dos.CurrentDirectory(number, answerArea); }, result)) return false;
  const auto end = std::find(answerArea.begin(), answerArea.end(), '\0');
  directory = "\\" + std::string(answerArea.begin(), end);
  return true;
}

}  // namespace

std::uint8_t CriticalErrorHandler(ShellState& state, pc::CriticalError error) {
  state.machine->EnableInterrupts();
  bool recorded = false;
  if (state.dos.dosMajorVersion >= 3) {
    const std::uint16_t extended = DosOf(state).ExtendedError().error;
    if (extended == pc::dos_error::kSharingViolation || extended == pc::dos_error::kLockViolation) {
      RecordDosError(state, extended);
      recorded = true;
    }
  }
  if (!recorded) {
    // Code c is kept as its extended error 13h + c: code 0, write protected, must not read as success.
    const auto code = static_cast<std::uint16_t>(error);
    RecordDosError(state, static_cast<std::uint16_t>(pc::dos_error::kWriteProtected + code));
  }
  state.dos.criticalErrorFlag = kCriticalErrorSet;
  return kAnswerIgnore;
}

void FileOpen(ShellState& state, const std::string& name, std::int16_t& handle, FileAccess access) {
  ServiceFrame frame(state);
  if (!OpenInFrame(state, name, handle, access)) handle = -1;
}

void FileClose(ShellState& state, std::int16_t handle) {
  ServiceFrame frame(state);
  if (handle >= 0 && handle <= kLastStandardHandle) {
    RecordServiceError(state, dos_service_error::kStandardHandle);
    return;
  }
  pc::DosResult result;
  Issue(state, [&](pc::Dos& dos) { return dos.Close(static_cast<std::uint16_t>(handle)); }, result);
}

void FileReadString(ShellState& state, std::int16_t handle, std::string& buffer) {
  ServiceFrame frame(state);
  ReadStringInFrame(state, handle, buffer);
}

void FileReadBlock(ShellState& state, std::int16_t handle, void* buffer, std::uint32_t record,
                   std::uint16_t length) {
  ServiceFrame frame(state);
  ReadBlockInFrame(state, handle, buffer, record, length);
}

void FileWriteBlock(ShellState& state, std::int16_t handle, const std::string& data) {
  ServiceFrame frame(state);
  WriteBlockInFrame(state, handle, data);
}

void FileSeek(ShellState& state, std::int16_t handle, std::uint32_t position) {
  ServiceFrame frame(state);
  if (handle == 0) {
    RecordServiceError(state, dos_service_error::kStandardHandle);
    return;
  }
  SeekTo(state, handle, position);
}

std::int32_t FileSize(ShellState& state, const std::string& name) {
  ServiceFrame frame(state);
  std::int32_t size = -1;
  if (!SizeInFrame(state, name, size)) size = -1;
  return size;
}

Truth DosFailed(const ShellState& state) { return ToTruth(state.dos.lastDosError != dos_service_error::kNone); }

std::int16_t CurrentDrive(ShellState& state) {
  state.dos.lastDosError = dos_service_error::kNone;
  return static_cast<std::int16_t>('A' + DosOf(state).CurrentDrive());
}

std::string CurrentDirectory(ShellState& state, const std::string& drive) {
  ServiceFrame frame(state);
  std::string directory;
  if (!DirectoryInFrame(state, drive, directory)) directory.clear();
  return directory;
}

std::int16_t FindLast(std::int16_t start, const std::string& text, const std::string& pattern) {
  const auto m = static_cast<std::int32_t>(text.size());
  const auto n = static_cast<std::int32_t>(pattern.size());
  std::int32_t endLimit = m;
  if (start != -1) {
    // start + n - 1 taken as an unsigned 16-bit number: a start below 1 - n wraps high and is ignored.
    const auto last = static_cast<std::uint16_t>(start + n - 1);
    if (last <= m) endLimit = last;
  }
  if (n > m) return 0;
  for (std::int32_t end = endLimit; end >= n; --end) {
    bool matches = true;
    for (std::int32_t k = n - 1; k >= 0 && matches; --k) {
      const char p = pattern[static_cast<std::size_t>(k)];
      matches = p == '?' || p == text[static_cast<std::size_t>(end - n + k)];
    }
    if (matches) return static_cast<std::int16_t>(end - n + 1);
  }
  return 0;
}

std::string TrimRight(const std::string& text) {
  std::size_t length = text.size();
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) --length;
  return text.substr(0, length);
}

}  // namespace kestran
