/*
 * Times each put from the start of its run, which a long gap begins anew.
 */
#include "hosts/common/put_pacing.h"

namespace kestran::common {

std::int64_t PutPacing::Put(std::int64_t nowNs) {
  if (!running_ || nowNs - lastPutNs_ > kGapNs) {
    running_ = true;
    startNs_ = nowNs;
    count_ = 0;
  }
  ++count_;
  return startNs_ + count_ * kPutNs;
}

}  // namespace kestran::common
