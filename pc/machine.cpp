/*
 * Runs the PC's memory, ports, timer and the hand-over of input. Wider accesses are built from
 * Read8 and Write8, which send the A0000h window to the VGA and the rest to one flat array; the
 * keyboard ring pointers and tick count live in that array. Input goes by turns: ReleaseTimeSlice
 * marks that the shell has waited, a look or the wait itself then asks the host through
 * OfferInput, and a taken input clears the mark.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "fonts/fonts.h"

namespace kestran::pc {

namespace {
constexpr std::size_t kMemorySize = 0x100000;
constexpr std::uint32_t kVgaWindowStart = 0xA0000;
constexpr std::uint32_t kVgaWindowEnd = 0xB0000;
constexpr std::uint32_t kTextBufferStart = 0xB8000;
constexpr std::uint32_t kTextBufferEnd = 0xC0000;
// How many reads of port 3BAh the Hercules card's retrace bit stays the same.
constexpr std::uint32_t kHerculesRetraceReads = 64;
constexpr std::uint8_t kChannel2Select = 0x80;
}  // namespace

namespace {
// Straight from the system, not through malloc: once a machine has been
// freed, malloc would hand the next one heap memory that calloc must clear
// (glibc raises its threshold for mapping fresh pages to the size freed), so
// every page would take room at once and the old ones might stay.
std::uint8_t* ZeroedMemory(std::size_t size) {
  void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
  return static_cast<std::uint8_t*>(bytes);
}
}  // namespace

void Machine::FreeMemory::operator()(std::uint8_t* bytes) const { ::munmap(bytes, kMemorySize); }

Machine::Machine(const MachineOptions& options)
    : memory_(ZeroedMemory(kMemorySize)),
      display_(options.display),
      video_(*this),
      keyboard_(*this),
      mouse_(*this),
      dos_(*this) {
  // The system ROM's 8x8 font and the video BIOS's 8x16 font.
  std::memcpy(&memory_[Linear(kRomFontSegment, kRomFontOffset)], fonts::kRomFont8x8, sizeof fonts::kRomFont8x8);
  // memcpy goes straight to the array because Write8 drops whatever is aimed at C0000h and above.
  std::memcpy(&memory_[Linear(kVideoBiosSegment, kCellFontOffset)], fonts::kCellFont8x16,
              sizeof fonts::kCellFont8x16);
  // The DOS critical-error handler lives in the DOS kernel; a mouse driver, if
  // loaded, hooks vector 33h.
  dos_.SetVector(0x24, {kDosCriticalHandlerSegment, kDosCriticalHandlerOffset});
  dos_.SetVector(0x33, options.mouseDriver ? FarAddress{kMouseDriverSegment, 0x0010} : FarAddress{0, 0});
  Write16(kBiosDataSegment, kCrtControllerPort, display_.crtControllerPort);
  Write16(kBiosDataSegment, kKeyboardHead, kKeyboardRingStart);
  Write16(kBiosDataSegment, kKeyboardTail, kKeyboardRingStart);
  video_.SetMode(kTextMode);
  SetClock(options.date, options.ticksSinceMidnight);
  for (const DriveMapping& drive : options.drives) dos_.MapDrive(drive.letter, drive.hostDirectory, drive.access);
  // Small letters count as capitals: 'c' becomes 'C', and SelectDrive gets 2. A character outside
  // A to Z leaves the drive selection alone.
  const char current = options.currentDrive >= 'a' && options.currentDrive <= 'z'
                           ? static_cast<char>(options.currentDrive - 'a' + 'A')
                           : options.currentDrive;
  if (current >= 'A' && current <= 'Z') dos_.SelectDrive(static_cast<std::uint8_t>(current - 'A'));
  dos_.ResetCallCounts();
}

std::uint8_t Machine::Read8(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t address = Linear(segment, offset);
  // A000:0010 is linear A0010h and reaches the VGA as offset 10h; the read has to go there because
  // it also loads the VGA's latches.
  if (address >= kVgaWindowStart && address < kVgaWindowEnd) {
    return vga_.Read(static_cast<std::uint16_t>(address - kVgaWindowStart));
  }
  return memory_[address];
}

void Machine::Write8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  const std::uint32_t address = Linear(segment, offset);
  if (address >= kVgaWindowStart && address < kVgaWindowEnd) {
    vga_.Write(static_cast<std::uint16_t>(address - kVgaWindowStart), value);
    return;
  }
  if (address >= 0xC0000) return;  // ROM
  if (address >= kTextBufferStart && address < kTextBufferEnd) ++textGeneration_;
  memory_[address] = value;
}

const std::uint8_t* Machine::PlainMemory(std::uint16_t segment, std::uint16_t offset, std::size_t length) const {
  const std::uint32_t first = Linear(segment, offset);
  const std::size_t end = first + length;
  // `end` is one past the last byte: 16 bytes from 9FFF:0000 end at A0000h and are plain, 17 are
  // not. The segment test refuses a run past offset FFFFh, where byte reads wrap to 0 and the
  // bytes no longer lie together.
  const bool plain = end <= kVgaWindowStart || (first >= kVgaWindowEnd && end <= kMemorySize);
  return plain && offset + length <= 0x10000 ? &memory_[first] : nullptr;
}

void Machine::ReadBlock(std::uint16_t segment, std::uint16_t offset, std::span<std::uint8_t> bytes) {
  if (const std::uint8_t* plain = PlainMemory(segment, offset, bytes.size())) {
    std::memcpy(bytes.data(), plain, bytes.size());
    return;
  }
  for (std::uint8_t& byte : bytes) byte = Read8(segment, offset++);
}

std::uint16_t Machine::Read16(std::uint16_t segment, std::uint16_t offset) {
  // Low byte first, so after a word read in the VGA window the latches belong to the high byte. At
  // offset FFFFh the high byte comes from offset 0.
  const std::uint8_t low = Read8(segment, offset);
  const std::uint8_t high = Read8(segment, static_cast<std::uint16_t>(offset + 1));
  return static_cast<std::uint16_t>(low | (high << 8));
}

void Machine::Write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  Write8(segment, offset, static_cast<std::uint8_t>(value & 0xFF));
  Write8(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint32_t Machine::Read32(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t low = Read16(segment, offset);
  const std::uint32_t high = Read16(segment, static_cast<std::uint16_t>(offset + 2));
  return low | (high << 16);
}

void Machine::Write32(std::uint16_t segment, std::uint16_t offset, std::uint32_t value) {
  Write16(segment, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  Write16(segment, static_cast<std::uint16_t>(offset + 2), static_cast<std::uint16_t>(value >> 16));
}

std::uint8_t Machine::In(std::uint16_t port) {
  switch (port) {
    case 0x3C4:
    case 0x3C5:
    case 0x3CE:
    case 0x3CF:
      return vga_.InPort(port);
    case 0x3BA: {
      // Monochrome status: a Hercules card's bit 7 follows its vertical retrace.
      if (!display_.herculesRetrace) return display_.crtControllerPort == 0x3B4 ? 0x00 : 0xFF;
      ++herculesReads_;
      // The count has already gone up, so reads 1 to 63 give 00h, 64 to 127 give 80h and read 128
      // gives 00h again; a loop that polls for a change gets one.
      return static_cast<std::uint8_t>(((herculesReads_ / kHerculesRetraceReads) & 1) != 0 ? 0x80 : 0x00);
    }
    case 0x61:
      return port61_;
    default:
      return 0xFF;
  }
}

void Machine::OutOther(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x43:
      if ((value & 0xC0) == kChannel2Select) {
        // Bits 5 and 4 say which divisor bytes follow: B6h gives 3, low byte then high; 1 is low
        // only, 2 high only.
        channel2Access_ = static_cast<std::uint8_t>(value >> 4 & 3);
        channel2HighNext_ = false;
      }
      break;
    case 0x42: {
      // With access 3, A9h then 04h make 04A9h, 1193; each write keeps the other half of the
      // divisor.
      const bool high = channel2Access_ == 2 || (channel2Access_ == 3 && channel2HighNext_);
      if (high) {
        channel2Divisor_ = static_cast<std::uint16_t>((channel2Divisor_ & 0x00FF) | (value << 8));
      } else {
        channel2Divisor_ = static_cast<std::uint16_t>((channel2Divisor_ & 0xFF00) | value);
      }
      if (channel2Access_ == 3) channel2HighNext_ = !channel2HighNext_;
      if (SpeakerOn()) SpeakerStateChanged();
      break;
    }
    case 0x61:
      port61_ = value;
      // Only a change of both gate bits taken together matters, so rewriting the port with other
      // bits does not start the tone anew.
      if (SpeakerOn() != speakerWasOn_) SpeakerStateChanged();
      break;
    default:
      break;
  }
}

// Also called for a new divisor while the speaker sounds, so SpeakerStarted can follow
// SpeakerStarted with no stop between. The remembered state is updated even without a host, which
// keeps the next comparison in OutOther right.
void Machine::SpeakerStateChanged() {
  speakerWasOn_ = SpeakerOn();
  if (host_ == nullptr) return;
  if (speakerWasOn_) {
    host_->SpeakerStarted(*this, channel2Divisor_);
  } else {
    host_->SpeakerStopped(*this);
  }
}

bool Machine::NothingNewWaiting() const {
  const auto word = [this](std::uint16_t offset) {
    const std::size_t at = Linear(kBiosDataSegment, offset);
    return static_cast<std::uint16_t>(memory_[at] | memory_[at + 1] << 8);
  };
  const bool ringEmpty = word(kKeyboardHead) == word(kKeyboardTail);
  return ringEmpty && keyboard_.WaitingKeyCount() == 0 && !mouse_.ChangeUnseen();
}

void Machine::Ready() {
  if (readyCounting_) return;
  readyCounting_ = true;
  readyTicks_ = 0;
}

// Callers make sure a host is attached. The count starts before the host is asked, so it can read
// TicksSinceReady while it decides. Delivering the keys at the end lets the look or wait in
// progress find them in the ring.
bool Machine::OfferInput(ReadyPoint point) {
  Ready();
  if (!host_->NextInput(*this, point)) return false;
  // The next ticks count from the next point where the shell is ready again.
  waitedSinceInput_ = false;
  readyCounting_ = false;
  readyTicks_ = 0;
  keyboard_.DeliverWaitingKeys();
  return true;
}

void Machine::LookForInput(ReadyPoint look) {
  keyboard_.DeliverWaitingKeys();
  // One input for each wait: after one is taken, further looks ask for nothing until
  // ReleaseTimeSlice sets the flag again. The flag starts true, so the first look needs no wait
  // before it.
  if (host_ != nullptr && waitedSinceInput_ && NothingNewWaiting()) OfferInput(look);
  // A look at the mouse sees whatever the mouse did, given now or before.
  if (look == ReadyPoint::MouseLook) mouse_.MarkSeen();
}

void Machine::ReleaseTimeSlice(WaitKind kind, std::uint32_t quietTicks) {
  waitedSinceInput_ = true;
  keyboard_.DeliverWaitingKeys();
  if (host_ == nullptr) {
    // With no host to pass time, one tick goes by here, so a loop that waits on the clock still
    // ends.
    AdvanceTicks(1);
    return;
  }
  if (kind == WaitKind::Input) {
    // A shell that waits for input takes the next one, whatever waits unread:
    // it may be waiting for the other device.
    if (OfferInput(ReadyPoint::InputWait)) return;
  } else if (NothingNewWaiting()) {
    OfferInput(ReadyPoint::TimeWait);
  }
  quietTicks_ = std::max<std::uint32_t>(quietTicks, 1);
  host_->Idle(*this, kind);
  quietTicks_ = 1;
  keyboard_.DeliverWaitingKeys();
}

namespace {
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

DosDate NextDay(DosDate date) {
  if (date.day < DaysInMonth(date.year, date.month)) {
    ++date.day;
  } else {
    date.day = 1;
    if (date.month < 12) {
      ++date.month;
    } else {
      date.month = 1;
      ++date.year;
    }
  }
  date.weekday = static_cast<std::uint8_t>(GregorianWeekday(date.year, date.month, date.day));
  return date;
}
}  // namespace

// The weekday is worked out from the date, whatever the caller put there, and a tick count of a
// day or more is cut to the time of day without moving the date.
void Machine::SetClock(DosDate date, std::uint32_t ticksSinceMidnight) {
  date.weekday = static_cast<std::uint8_t>(GregorianWeekday(date.year, date.month, date.day));
  date_ = date;
  Write32(kBiosDataSegment, kTickCounter, ticksSinceMidnight % kTicksPerDay);
}

std::uint32_t Machine::Ticks() const {
  const std::size_t at = Linear(kBiosDataSegment, kTickCounter);
  return static_cast<std::uint32_t>(memory_[at]) | static_cast<std::uint32_t>(memory_[at + 1]) << 8 |
         static_cast<std::uint32_t>(memory_[at + 2]) << 16 | static_cast<std::uint32_t>(memory_[at + 3]) << 24;
}

void Machine::AdvanceTicks(std::uint32_t ticks) {
  // 64 bits, so a large step cannot overflow the sum. Three ticks from kTicksPerDay - 1 end at 2
  // on the next day; the loop takes several midnights in one step, each moving the date once.
  std::uint64_t now = static_cast<std::uint64_t>(Ticks()) + ticks;
  while (now >= kTicksPerDay) {
    // The BIOS restarts the count at midnight and tells DOS that a day has passed.
    now -= kTicksPerDay;
    Write8(kBiosDataSegment, kMidnightFlag, 1);
    date_ = NextDay(date_);
  }
  Write32(kBiosDataSegment, kTickCounter, static_cast<std::uint32_t>(now));
  if (readyCounting_) readyTicks_ += ticks;
}

}  // namespace kestran::pc
