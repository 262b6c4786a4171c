#include "hosts/sdl/stall_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "hosts/common/ending_signals.h"

namespace kestran::sdl {

namespace {
constexpr char kQuit = 'q';

// The next byte on the descriptor within `timeout` (-1: no limit), or 0.
char NextByte(int descriptor, int timeoutMs) {
  pollfd watched = {descriptor, POLLIN, 0};
  for (;;) {
    const int ready = poll(&watched, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return 0;
    char byte = 0;
    const ssize_t got = read(descriptor, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? byte : kQuit;
  }
}
}  // namespace

StallWatch::StallWatch(std::function<void()> rescue) : rescue_(std::move(rescue)) {
  if (pipe2(wake_, O_CLOEXEC) != 0) {
    wake_[0] = wake_[1] = -1;
    return;
  }
  // The handler's byte must never block it.
  fcntl(wake_[1], F_SETFL, fcntl(wake_[1], F_GETFL) | O_NONBLOCK);
  // The watch's thread takes no ending signal: they break into the run's
  // own blocking calls, on the main thread.
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (int signalNumber : common::kEndingSignals) sigaddset(&ending, signalNumber);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  thread_ = std::thread([this] { Watch(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  common::WakeOnEndingSignal(wake_[1]);
  // One that came before the watch began.
  if (common::EndingSignal() != 0) {
    const char byte = 's';
    [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
  }
}

StallWatch::~StallWatch() {
  if (wake_[1] < 0) return;
  common::WakeOnEndingSignal(-1);
  // The quit byte may find the pipe full of signal bytes: the watch then
  // reads on until it finds it.
  const char byte = kQuit;
  fcntl(wake_[1], F_SETFL, fcntl(wake_[1], F_GETFL) & ~O_NONBLOCK);
  while (write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  close(wake_[0]);
  close(wake_[1]);
}

void StallWatch::Watch() {
  for (;;) {
    if (NextByte(wake_[0], -1) == kQuit) return;
    // A signal came: the run has kStallGrace to end by itself.
    const auto deadline = std::chrono::steady_clock::now() + kStallGrace;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      const char byte = NextByte(wake_[0], static_cast<int>(left.count()));
      if (byte == kQuit) return;
      if (byte == 0) break;  // the grace ran out
    }
    const int signalNumber = common::EndingSignal();
    if (rescue_) rescue_();
    std::fputs("kestran: the display does not answer; the run ends for the signal\n", stderr);
    std::fflush(stderr);
    _exit(common::ExitStatusForSignal(signalNumber != 0 ? signalNumber : SIGTERM));
  }
}

}  // namespace kestran::sdl
