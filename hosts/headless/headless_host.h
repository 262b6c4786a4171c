#pragma once
// The headless host: plays a tape of input steps into the virtual PC on a
// virtual clock, saves shots as PNG files, writes text-mode output and DOS
// console output to a stream and, if asked, logs every tone and bell.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/common/tape.h"
#include "pc/host_port.h"

namespace kestran::headless {

// Thrown when the shell waits for input and the tape has no step left, or
// when the shell has waited on the clock alone for kClockOnlyBoundTicks with
// no step given: after the tape has ended, or with its next step never taken
// (a mouse step where the shell never looks at the mouse).
struct TapeRanOut {
  int untakenStepLine = 0;  // the line of the step never taken; 0: the tape ended
};

// One virtual hour: how long a run may go on waiting on the clock alone
// (a screen saver nobody ends) with no step given.
inline constexpr std::uint32_t kClockOnlyBoundTicks = 65543;

struct HeadlessOptions {
  std::string shotsDirectory = ".";
  std::ostream* textOutput = nullptr;  // text-mode lines and console output
  std::ostream* soundLog = nullptr;    // "TICK FREQUENCY TICKS" or "TICK bell"
  std::ostream* errors = nullptr;      // problems the host meets (a shot that cannot be written)
  std::ostream* fatalMessages = nullptr;  // DOS standard error: the shell's fatal messages
  // Called after each tape step has been given to the machine (fuzzing and
  // soak tests check the shell's invariants here).
  std::function<void(pc::Machine&, const common::TapeStep&)> afterStep;
  // Called each time the shell gives its time slice away and no input was
  // given, before time passes (tests check what it shows at each wait here;
  // quiet ticks pass within one wait, while the screen stays as it is).
  std::function<void(pc::Machine&)> onIdle;
  // Called at each image put (tests see which puts a window host would pace).
  std::function<void(pc::Machine&)> onImagePut;
  // A bound on the polls from one tape step to the next (a wait's counted
  // from its start; ticks that pass at once count as one poll), after which
  // the run ends as if the tape had run out; 0: none. Fuzzing and soak runs
  // use it so that a shell that never takes its next step cannot hang them.
  std::uint64_t mostPollsPerStep = 0;
};

class HeadlessHost : public pc::HostPort {
 public:
  HeadlessHost(common::Tape tape, HeadlessOptions options);

  bool NextInput(pc::Machine& machine, pc::ReadyPoint point) override;
  void Idle(pc::Machine& machine, pc::WaitKind kind) override;
  void TextLine(std::string_view text, std::span<const std::uint8_t> attributes, pc::ScreenMode mode) override;
  void ConsoleWrite(std::string_view text) override;
  void ErrorWrite(std::string_view text) override;
  void Bell(pc::Machine& machine) override;
  void SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) override;
  void SpeakerStopped(pc::Machine& machine) override;
  // Puts are never paced here; a test may look at each.
  void ImagePut(pc::Machine& machine) override {
    if (options_.onImagePut) options_.onImagePut(machine);
  }

  bool TapeFinished() const { return next_ >= tape_.steps.size() && waitLeft_ == 0; }
  // The steps not yet applied.
  std::size_t StepsLeft() const { return tape_.steps.size() - next_; }
  const std::vector<std::string>& ShotsWritten() const { return shotsWritten_; }
  // A shot could not be written (its reason went to `errors`, once).
  bool ShotFailed() const { return shotFailed_; }
  // Every text line, as the text screen received it (code page 437).
  const std::vector<std::string>& TextLines() const { return textLines_; }
  // How many times the shell has given its time slice away with no input given.
  std::uint64_t IdleCalls() const { return idleCalls_; }

 private:
  void LetTimePass(pc::Machine& machine, pc::WaitKind kind);
  void Apply(pc::Machine& machine, const common::TapeStep& step);
  // Takes the shots and begins the waits that come next on the tape; stops at
  // an input step or in a wait. A shot right after a wait may be taken at a
  // tick wait; others only where the shell is ready for input.
  void TakeShotsAndWaits(pc::Machine& machine, bool shotsToo);
  void Shot(pc::Machine& machine, const std::string& name);

  common::Tape tape_;
  HeadlessOptions options_;
  std::size_t next_ = 0;
  std::uint32_t waitLeft_ = 0;
  std::uint64_t pollsSinceStep_ = 0;
  // Ticks passed outside a `wait` since the last step was given or a wait
  // begun, bounded by kClockOnlyBoundTicks.
  std::uint32_t ticksWithoutStep_ = 0;
  std::uint64_t idleCalls_ = 0;
  // A wait has just ended: the shots after it are taken at the shell's next
  // wait, once it has seen the last tick and before another one.
  bool shotsAfterWait_ = false;
  std::vector<std::string> shotsWritten_;
  bool shotFailed_ = false;
  // Console text written since the last standard error write, where the two
  // are one stream (at most kConsoleKept bytes of its end).
  static constexpr std::size_t kConsoleKept = 4096;
  void NoteConsoleText(const std::string& shown);
  std::string consoleSinceError_;
  std::vector<std::string> textLines_;
  std::string consoleLine_;
  std::optional<std::uint32_t> toneStart_;
  std::uint16_t toneDivisor_ = 0;
};

}  // namespace kestran::headless
