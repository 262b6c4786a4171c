#pragma once
// The pace of the shell's image puts in a window, for the layings of the
// wallpaper that the shell marks as the point (pc::Machine::LayingPaced): a
// pattern lays 280 tiles in about 0.7 s, as on the machines the shell was
// made for, so that it is seen being built. Puts further apart than a gap
// belong to different drawings, each paced from its own first put. A key or
// a click finishes the laying at drawing speed (Hurry).
#include <cstdint>

namespace kestran::sdl {

class PutPacing {
 public:
  static constexpr std::int64_t kMillisecond = 1'000'000;
  static constexpr std::int64_t kPutNs = 700 * kMillisecond / 280;
  static constexpr std::int64_t kGapNs = 50 * kMillisecond;
  // While puts are paced, the picture is shown at most this often.
  static constexpr std::int64_t kFrameNs = 16 * kMillisecond;

  // A put at `nowNs`: the time it is due at its pace.
  std::int64_t Put(std::int64_t nowNs);
  // The put is done (after any sleep to its pace).
  void PutDone(std::int64_t nowNs) { lastPutNs_ = nowNs; }
  // The shell waits: the drawing is over.
  void Stop() {
    running_ = false;
    hurried_ = false;
  }
  // Input came that the user wants answered: the rest of this drawing goes
  // at full speed.
  void Hurry() { hurried_ = true; }
  bool Hurried() const { return hurried_; }

 private:
  bool running_ = false;
  bool hurried_ = false;
  std::int64_t startNs_ = 0;
  std::int64_t lastPutNs_ = 0;
  std::int64_t count_ = 0;
};

}  // namespace kestran::sdl
