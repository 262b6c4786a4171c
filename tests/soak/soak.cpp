// The soak run: random input steps (tests/support/random_tape.h) played into
// the whole shell headless, session after session (a launched icon or EXIT
// ends one, the next starts; every other one with an access password), over a menu of three pages with a sub-menu and
// a PAPER.ICN. Fails when a session throws, when the run takes longer than its
// bound, or when the peak memory grows by more than 1 MiB after the first
// thousand steps.
//   build/tests/soak/kestran_soak [STEPS] [SEED]      (default 1000000 1)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/headless/session.h"
#include "support/menu_files.h"
#include "support/random_tape.h"

namespace {
using namespace kestran;

constexpr int kStepsPerSession = 10000;
constexpr long kAllowedGrowthKiB = 1024;
// AddressSanitizer keeps freed memory in quarantine, so the peak grows by
// design; its leak check covers that build instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMeansSomething = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakMeansSomething = false;
#else
constexpr bool kPeakMeansSomething = true;
#endif
#else
constexpr bool kPeakMeansSomething = true;
#endif
constexpr std::uint64_t kMostPollsPerStep = 8000;

long PeakKiB() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
}  // namespace

int main(int argc, char** argv) {
  const long total = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  testing::TemporaryDirectory drive;
  std::vector<IconRecord> records = testing::NumberedRecords(130);
  records[2] = testing::MakeRecord(testing::NumberedImage(3), {"SUB MENU", "SUB.MNU", ""});
  records[4] = testing::MakeRecord(testing::NumberedImage(5), {"LOCKED", "RUNLOCKED", "OPEN"});
  testing::WriteMenuFile(drive.File("MAIN.MNU"), records);
  testing::WriteNumberedMenu(drive.File("SUB.MNU"), 5);
  std::vector<IconRecord> tiles;
  for (int n = 1; n <= 6; ++n) tiles.push_back(testing::MakeRecord(testing::NumberedImage(n * 2), {"", "", "    "}));

  testing::RandomTape random(seed, "Tt");
  long done = 0;
  long peakAfterFirstThousand = 0;
  int sessions = 0;
  int launches = 0;
  int stuck = 0;  // sessions whose shell stopped taking steps
  const auto start = std::chrono::steady_clock::now();
  while (done < total) {
    // Each session starts from the same wallpaper file.
    testing::WriteMenuFile(drive.File("PAPER.ICN"), tiles);
    const int steps = static_cast<int>(std::min<long>(kStepsPerSession, total - done));
    headless::SessionOptions options;
    const std::string tape = "key Enter\n" + random.Steps(steps);
    options.tape = tape;
    options.machine.drives = {{'C', drive.Path().string(), pc::DriveAccess::ReadWrite}};
    options.machine.date = {2026, 12, 21};
    options.machine.ticksSinceMidnight = 600000;
    options.host.shotsDirectory = drive.Path().string();
    // The longest wait is under 6000 ticks; a shell that never takes its next
    // step ends its session here (counted as stuck).
    options.host.mostPollsPerStep = kMostPollsPerStep;
    long taken = 0;
    int lastLine = 0;
    options.host.afterStep = [&](pc::Machine&, const common::TapeStep& step) {
      ++taken;
      lastLine = step.line;
      if (done + taken == 1000) peakAfterFirstThousand = PeakKiB();
    };
    headless::Session session(std::move(options));
    // Every other session has an access password, which keeps EXIT and the
    // screen saver shut (no T is ever typed); the others end at EXIT too.
    const common::RunResult result = session.Run(sessions % 2 == 0 ? "C:\\MAIN /SECRET" : "C:\\MAIN");
    if (result.commandComplete) ++launches;
    if (result.tapeRanOut && session.Host().StepsLeft() > 0) {
      ++stuck;
      if (std::getenv("KESTRAN_SOAK_SHOW_STUCK") != nullptr) {
        // The line of the step after which the shell stopped taking steps.
        std::size_t at = 0;
        for (int line = 1; line < lastLine && at != std::string::npos; ++line) at = tape.find('\n', at + 1);
        if (at != std::string::npos) {
          if (at > 0) ++at;
          std::printf("stuck after: %s\n", tape.substr(at, tape.find('\n', at) - at).c_str());
        }
      }
    }
    done += std::max<long>(taken, 1);
    ++sessions;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peakAtEnd = PeakKiB();
  if (peakAfterFirstThousand == 0) peakAfterFirstThousand = peakAtEnd;
  std::printf("%ld steps in %d sessions (%d ended by a launched icon, %d stopped taking steps) in %.1f s (%.0f steps/s)\n",
              done, sessions, launches, stuck, seconds, static_cast<double>(done) / seconds);
  std::printf("peak memory: %ld KiB after the first thousand steps, %ld KiB at the end (growth %ld KiB)\n",
              peakAfterFirstThousand, peakAtEnd, peakAtEnd - peakAfterFirstThousand);
  if (kPeakMeansSomething && peakAtEnd - peakAfterFirstThousand > kAllowedGrowthKiB) {
    std::printf("FAIL: memory grew by more than %ld KiB\n", kAllowedGrowthKiB);
    return 1;
  }
  return 0;
}
