#include "hosts/sdl/stall_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

#include "hosts/common/ending_signals.h"

namespace kestran::sdl {

namespace {
constexpr char kQuit = 'q';

// The processor time a thread of this process has used, in clock ticks
// (utime + stime of /proc/self/task/TID/stat); -1 where it cannot be read.
long long ThreadTicks(int thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's name, which ends at the last ')'.
  const std::size_t end = text.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  long long utime = -1;
  long long stime = -1;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) utime = std::stoll(field);
    if (number == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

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

StallWatch::StallWatch(std::function<void()> wake, std::function<void()> rescue)
    : wake_(std::move(wake)), rescue_(std::move(rescue)), runThread_(gettid()) {
  if (pipe2(pipe_, O_CLOEXEC) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  // The handler's byte must never block it.
  fcntl(pipe_[1], F_SETFL, fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
  // The watch's thread takes no ending signal: they break into the run's
  // own blocking calls, on the main thread.
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (int signalNumber : common::kEndingSignals) sigaddset(&ending, signalNumber);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  thread_ = std::thread([this] { Watch(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  common::WakeOnEndingSignal(pipe_[1]);
  // One that came before the watch began.
  if (common::EndingSignal() != 0) {
    const char byte = 's';
    [[maybe_unused]] const ssize_t written = write(pipe_[1], &byte, 1);
  }
}

StallWatch::~StallWatch() {
  if (pipe_[1] < 0) return;
  common::WakeOnEndingSignal(-1);
  // The quit byte may find the pipe full of signal bytes: the watch then
  // reads on until it finds it.
  const char byte = kQuit;
  fcntl(pipe_[1], F_SETFL, fcntl(pipe_[1], F_GETFL) & ~O_NONBLOCK);
  while (write(pipe_[1], &byte, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  close(pipe_[0]);
  close(pipe_[1]);
}

void StallWatch::Watch() {
  for (;;) {
    if (NextByte(pipe_[0], -1) == kQuit) return;
    if (wake_) wake_();
    // A signal came: the run has kStallGrace to end by itself, and grace
    // after grace while its thread keeps busy (a tenth of the grace or more
    // of processor time: drawing, not waiting on the display).
    const auto signalled = std::chrono::steady_clock::now();
    const long long busyTicks = std::max(1L, sysconf(_SC_CLK_TCK) / 20);
    for (;;) {
      const long long before = ThreadTicks(runThread_);
      const auto deadline = std::chrono::steady_clock::now() + kStallGrace;
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const char byte = NextByte(pipe_[0], static_cast<int>(left.count()));
        if (byte == kQuit) return;
        if (byte == 0) break;  // the grace ran out
      }
      const long long after = ThreadTicks(runThread_);
      const bool busy = before >= 0 && after - before >= busyTicks;
      if (!busy || std::chrono::steady_clock::now() - signalled >= kLongestGrace) break;
    }
    const int signalNumber = common::EndingSignal();
    if (rescue_) rescue_();
    std::fputs("kestran: the display does not answer; the run ends for the signal\n", stderr);
    std::fflush(stderr);
    _exit(common::ExitStatusForSignal(signalNumber != 0 ? signalNumber : SIGTERM));
  }
}

}  // namespace kestran::sdl
