#include "hosts/common/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <csignal>

namespace kestran::common {

namespace {
volatile std::sig_atomic_t gEndingSignal = 0;
volatile std::sig_atomic_t gWakeDescriptor = -1;

extern "C" void NoteSignal(int signalNumber) {
  if (gEndingSignal == 0) gEndingSignal = signalNumber;
  if (const int descriptor = gWakeDescriptor; descriptor >= 0) {
    const int saved = errno;
    const char byte = 's';
    [[maybe_unused]] const ssize_t written = write(descriptor, &byte, 1);
    errno = saved;
  }
}
}  // namespace

void CatchEndingSignals() {
  struct sigaction action = {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a host call that blocks comes back with EINTR, so the
  // signal ends the run there too instead of waiting for the call to end.
  action.sa_flags = 0;
  for (int signalNumber : kEndingSignals) {
    // A signal ignored from the start (nohup, a background job) stays ignored.
    struct sigaction before = {};
    if (sigaction(signalNumber, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
}

int EndingSignal() { return gEndingSignal; }

void NoteEndingSignal(int signalNumber) { NoteSignal(signalNumber); }

void WakeOnEndingSignal(int descriptor) { gWakeDescriptor = descriptor; }

void StopIfSignalled() {
  if (const int signalNumber = gEndingSignal; signalNumber != 0) throw EndedBySignal{signalNumber};
}

}  // namespace kestran::common
