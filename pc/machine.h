#pragma once
// The virtual PC: one megabyte of memory with the BIOS data area, the interrupt
// vectors, the text buffer and the ROM fonts; the VGA planes behind A000h; the
// I/O ports the shell uses; the video BIOS, keyboard BIOS, mouse driver and DOS;
// the timer's tick counter and channel 2 with the speaker gate.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "pc/addresses.h"
#include "pc/display_hardware.h"
#include "pc/dos.h"
#include "pc/host_port.h"
#include "pc/keyboard_bios.h"
#include "pc/mouse_driver.h"
#include "pc/vga.h"
#include "pc/video_bios.h"

namespace kestran::pc {

struct MachineOptions {
  DisplayHardware display = DisplayHardware::Vga();
  bool mouseDriver = true;  // false: vector 33h is empty
  DosDate date{};           // the clock's start
  std::uint32_t ticksSinceMidnight = 0;
  // DOS drive letters and their host directories; the current drive.
  std::vector<DriveMapping> drives{DriveMapping{}};
  char currentDrive = 'C';
};

class Machine {
 public:
  explicit Machine(const MachineOptions& options = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void AttachHost(HostPort* host) { host_ = host; }
  HostPort* Host() const { return host_; }

  // Processor memory access (segment:offset). A000h goes to the VGA.
  std::uint8_t Read8(std::uint16_t segment, std::uint16_t offset);
  void Write8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
  std::uint16_t Read16(std::uint16_t segment, std::uint16_t offset);
  void Write16(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
  std::uint32_t Read32(std::uint16_t segment, std::uint16_t offset);
  void Write32(std::uint16_t segment, std::uint16_t offset, std::uint32_t value);
  // A run of bytes read one after the other (a string move out of memory).
  void ReadBlock(std::uint16_t segment, std::uint16_t offset, std::span<std::uint8_t> bytes);
  // Where `length` bytes from segment:offset lie in plain memory, or null
  // when they run into video memory or past the segment (read them then).
  const std::uint8_t* PlainMemory(std::uint16_t segment, std::uint16_t offset, std::size_t length) const;
  // A block of the A000h window written byte by byte, the bit mask set and
  // the latches loaded before each byte as the block asks (see VideoBlock).
  void WriteVideoBlock(const VideoBlock& block) { vga_.WriteBlock(block); }
  // The block written into each plane by itself, planes 0 to 3, each with its
  // own data `planeStep` bytes on: the map mask set to the plane, then the
  // block (see Vga::WritePlanes).
  void WriteVideoPlanes(const VideoBlock& block, int planeStep) { vga_.WritePlanes(block, planeStep); }

  // I/O ports.
  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value) {
    // The VGA's index and data ports first: drawing writes them all the time.
    if (static_cast<unsigned>(port) - 0x3C4u <= 0x0Bu) {
      vga_.OutPort(port, value);
      return;
    }
    OutOther(port, value);
  }

  // CLI / STI. Hosts deliver keys only between time slices, so this only
  // records the flag; it documents the services that need it.
  void DisableInterrupts() { interruptsEnabled_ = false; }
  void EnableInterrupts() { interruptsEnabled_ = true; }
  bool InterruptsEnabled() const { return interruptsEnabled_; }

  // The shell's password prompt is open: every key typed now is part of a
  // password, which a host keeps out of everything it writes (the recorded
  // tape above all). Set by the prompt itself, read by the hosts.
  void SetPasswordPromptOpen(bool open) { passwordPromptOpen_ = open; }
  bool PasswordPromptOpen() const { return passwordPromptOpen_; }

  // The shell's next laying of the wallpaper is what the user asked to see
  // (the first desktop, a wallpaper command): a window host may pace its
  // image puts so that the pattern is seen being built. A hint to the host
  // only: nothing the shell draws, sounds or counts depends on it.
  void PaceNextLaying() { nextLayingPaced_ = true; }
  // A laying starts and takes the hint (whether it is paced); it ends.
  void LayingStarted() {
    layingPaced_ = nextLayingPaced_;
    nextLayingPaced_ = false;
  }
  void LayingEnded() { layingPaced_ = false; }
  // While the shell lays the wallpaper: whether that laying is to be paced.
  bool LayingPaced() const { return layingPaced_; }

  // The shell is waiting: hands the time slice to the host (the idle call of
  // DOS multitaskers). A wait for input takes the next input if the host has
  // one; otherwise the host lets time pass. Keys that arrived are moved into
  // the ring around it. `quietTicks` is how many ticks may pass before the
  // waiting shell shows or does anything new unless input comes
  // (kNoTickWatched: it watches no tick); for a wait on the clock, the ticks
  // left of it, which input does not shorten. The host may let them pass at once.
  void ReleaseTimeSlice(WaitKind kind, std::uint32_t quietTicks = 1);
  // During HostPort::Idle: the quiet ticks of the wait that called it.
  std::uint32_t QuietTicks() const { return quietTicks_; }
  // The shell looks at the keyboard or the mouse (the BIOS and driver
  // services call this): when it finds nothing new, the host may give the
  // next input, which this look then sees (see ReadyPoint).
  void LookForInput(ReadyPoint look);
  // No key waits in the ring or behind it, and no change of the mouse waits
  // for a look at the mouse.
  bool NothingNewWaiting() const;
  // Ticks that have passed since the shell was first ready again after the
  // last input it was given (what a recorder writes as `wait`).
  std::uint32_t TicksSinceReady() const { return readyTicks_; }

  // Components.
  Vga& VgaAdapter() { return vga_; }
  const Vga& VgaAdapter() const { return vga_; }
  VideoBios& Video() { return video_; }
  KeyboardBios& Keyboard() { return keyboard_; }
  MouseDriver& Mouse() { return mouse_; }
  const MouseDriver& Mouse() const { return mouse_; }
  Dos& DosServices() { return dos_; }
  const DisplayHardware& Display() const { return display_; }

  // The timer: the tick counter at 0040:006C and the date it belongs to.
  // AdvanceTicks and SetClock are the host's; state/forbidden.h refuses them in the shell.
  void AdvanceTicks(std::uint32_t ticks);
  void SetClock(DosDate date, std::uint32_t ticksSinceMidnight);
  std::uint32_t Ticks() const;
  DosDate Today() const { return date_; }

  // The speaker: sounding while bits 0 and 1 of port 61h are set.
  bool SpeakerOn() const { return (port61_ & 3) == 3; }
  std::uint16_t TimerDivisor() const { return channel2Divisor_; }

  // The current video mode as the BIOS data area holds it.
  std::uint8_t VideoModeNumber() const { return memory_[Linear(kBiosDataSegment, kVideoMode)]; }
  // Direct memory views for output and tests (MutableMemory is refused in the shell).
  const std::uint8_t* Memory() const { return memory_.get(); }
  std::uint8_t* MutableMemory() { return memory_.get(); }
  // Grows whenever what the screen shows may have changed.
  std::uint64_t ScreenGeneration() const { return vga_.Generation() + textGeneration_; }
  void TouchScreen() { ++textGeneration_; }

 private:
  void SpeakerStateChanged();
  void OutOther(std::uint16_t port, std::uint8_t value);

  struct FreeMemory {
    void operator()(std::uint8_t* bytes) const;
  };
  // Zero pages from the system, which take no room until they are written:
  // the shell writes a few dozen kilobytes of the megabyte (the BIOS data
  // area, the text buffer, the fonts, DOS's buffers).
  std::unique_ptr<std::uint8_t[], FreeMemory> memory_;
  Vga vga_;
  DisplayHardware display_;
  VideoBios video_;
  KeyboardBios keyboard_;
  MouseDriver mouse_;
  Dos dos_;
  HostPort* host_ = nullptr;
  void Ready();
  bool OfferInput(ReadyPoint point);

  bool interruptsEnabled_ = true;
  bool passwordPromptOpen_ = false;
  bool nextLayingPaced_ = false;
  bool layingPaced_ = false;
  bool readyCounting_ = false;
  bool waitedSinceInput_ = true;
  std::uint32_t quietTicks_ = 1;
  std::uint32_t readyTicks_ = 0;
  DosDate date_{};
  std::uint64_t textGeneration_ = 0;
  std::uint32_t herculesReads_ = 0;
  // Timer channel 2.
  std::uint8_t channel2Access_ = 0;
  bool channel2HighNext_ = false;
  std::uint16_t channel2Divisor_ = 0;
  std::uint8_t port61_ = 0;
  bool speakerWasOn_ = false;
};

}  // namespace kestran::pc
