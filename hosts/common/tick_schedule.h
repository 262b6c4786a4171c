#pragma once
// When real time says the virtual PC's next timer tick is due: 1,573,040
// ticks a day, one every 54.9254 ms, counted from the start of the run so
// that no rounding adds up. The host gives the PC one tick per poll of a
// waiting shell; when the shell was busy for longer than a tick, the ticks it
// missed follow one per poll without waiting, as they do on a headless run.
// Over the quiet ticks of an input wait the host sleeps until input or the
// last of them, and gives the ones due in one step.
#include <cstdint>

#include "pc/addresses.h"

namespace kestran::common {

inline constexpr double kNanosecondsPerTick = 86400e9 / static_cast<double>(pc::kTicksPerDay);

class TickSchedule {
 public:
  void Start(std::int64_t nowNs) {
    startNs_ = nowNs;
    given_ = 0;
  }
  // Real time at which the tick after the ones given so far is due.
  std::int64_t NextDueNs() const { return DueNs(1); }
  // Real time at which the `ahead`th tick after the ones given so far is due.
  std::int64_t DueNs(std::uint64_t ahead) const {
    return startNs_ + static_cast<std::int64_t>(static_cast<double>(given_ + ahead) * kNanosecondsPerTick);
  }
  bool Due(std::int64_t nowNs) const { return nowNs >= NextDueNs(); }
  void TickGiven(std::uint64_t ticks = 1) { given_ += ticks; }
  std::uint64_t TicksGiven() const { return given_; }
  // Lets the PC stay at most `ticks` behind real time: the ticks it missed
  // beyond that (while a long paced drawing ran) are not given at all.
  void Forgive(std::int64_t nowNs, std::uint64_t ticks) {
    const std::uint64_t behind = Behind(nowNs);
    if (behind <= ticks) return;
    startNs_ += static_cast<std::int64_t>(static_cast<double>(behind - ticks) * kNanosecondsPerTick);
  }
  // How many ticks the PC is behind real time.
  std::uint64_t Behind(std::int64_t nowNs) const {
    if (nowNs < startNs_) return 0;
    const auto due = static_cast<std::uint64_t>(static_cast<double>(nowNs - startNs_) / kNanosecondsPerTick);
    return due > given_ ? due - given_ : 0;
  }

 private:
  std::int64_t startNs_ = 0;
  std::uint64_t given_ = 0;
};

}  // namespace kestran::common
