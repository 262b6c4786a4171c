#pragma once
// A small host for unit tests of the services: it records what the PC tells
// it and runs a test-supplied action at each idle call (by default one timer
// tick passes), with a limit so that a lost key fails the test instead of
// hanging it.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace kestran::testing {

struct IdleLimitReached : std::runtime_error {
  IdleLimitReached() : std::runtime_error("the shell waited longer than the test allows") {}
};

class RecordingHost : public pc::HostPort {
 public:
  struct SpeakerEvent {
    std::uint32_t tick;
    bool on;
    std::uint16_t divisor;
  };

  explicit RecordingHost(pc::Machine& machine) : machine_(machine) { machine.AttachHost(this); }
  ~RecordingHost() override { machine_.AttachHost(nullptr); }

  // Called at each idle call with the number of the call (from 0); when it is
  // empty, one timer tick passes per call.
  std::function<void(pc::Machine&, pc::WaitKind, int)> onIdle;
  int idleLimit = 100000;
  // Called after each image put with the number of puts so far (from 1).
  std::function<void(pc::Machine&, int)> onImagePut;

  void Idle(pc::Machine& machine, pc::WaitKind kind) override {
    if (idleCalls >= idleLimit) throw IdleLimitReached();
    kinds.push_back(kind);
    if (onIdle) {
      onIdle(machine, kind, idleCalls++);
    } else {
      ++idleCalls;
      machine.AdvanceTicks(1);
    }
  }
  void TextLine(std::string_view text, std::span<const std::uint8_t> attributes, pc::ScreenMode mode) override {
    lines.emplace_back(text);
    lineAttributes.emplace_back(attributes.begin(), attributes.end());
    lineInGraphicsMode.push_back(mode == pc::ScreenMode::Graphics);
  }
  void Bell(pc::Machine& machine) override { bells.push_back(machine.Ticks()); }
  void ImagePut(pc::Machine& machine) override {
    ++imagesPut;
    if (onImagePut) onImagePut(machine, imagesPut);
  }
  void SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) override {
    speaker.push_back({machine.Ticks(), true, divisor});
  }
  void SpeakerStopped(pc::Machine& machine) override {
    speaker.push_back({machine.Ticks(), false, machine.TimerDivisor()});
  }

  int idleCalls = 0;
  int imagesPut = 0;
  std::vector<pc::WaitKind> kinds;
  std::vector<std::string> lines;
  std::vector<std::vector<std::uint8_t>> lineAttributes;
  std::vector<bool> lineInGraphicsMode;
  std::vector<std::uint32_t> bells;
  std::vector<SpeakerEvent> speaker;

 private:
  pc::Machine& machine_;
};

// The colour of pixel (x, y) of the graphics screen, read from the planes.
inline int PixelAt(const pc::Machine& machine, int x, int y) {
  const pc::Vga& vga = machine.VgaAdapter();
  const std::size_t at = static_cast<std::size_t>(y * 80 + x / 8);
  const int bit = 7 - x % 8;
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((vga.Plane(p)[at] >> bit) & 1) << p;
  return colour;
}

// Paints every pixel of the graphics screen straight into the planes, behind
// the graphics controller's back, with colour(x, y).
inline void PaintPlanes(pc::Machine& machine, const std::function<int(int, int)>& colour) {
  pc::Vga& vga = machine.VgaAdapter();
  for (int y = 0; y < 480; ++y) {
    for (int byte = 0; byte < 80; ++byte) {
      std::uint8_t planes[4] = {};
      for (int bit = 0; bit < 8; ++bit) {
        const int c = colour(byte * 8 + bit, y);
        for (int p = 0; p < 4; ++p) {
          if ((c >> p & 1) != 0) planes[p] = static_cast<std::uint8_t>(planes[p] | (0x80 >> bit));
        }
      }
      for (int p = 0; p < 4; ++p) vga.MutablePlane(p)[static_cast<std::size_t>(y * 80 + byte)] = planes[p];
    }
  }
  vga.Touch();
}

}  // namespace kestran::testing
