#include "hosts/common/ending_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace kestran::common {

namespace {
volatile std::sig_atomic_t gEndingSignal = 0;

extern "C" void NoteEndingSignal(int signalNumber) {
  if (gEndingSignal == 0) gEndingSignal = signalNumber;
}
}  // namespace

void CatchEndingSignals() {
  struct sigaction action = {};
  action.sa_handler = NoteEndingSignal;
  sigemptyset(&action.sa_mask);
  // Waits (poll, sleeps) still come back early, so the signal is seen soon.
  action.sa_flags = SA_RESTART;
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start (nohup, a background job) stays ignored.
    struct sigaction before = {};
    if (sigaction(signalNumber, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
}

int EndingSignal() { return gEndingSignal; }

void StopIfSignalled() {
  if (const int signalNumber = gEndingSignal; signalNumber != 0) throw EndedBySignal{signalNumber};
}

}  // namespace kestran::common
