#pragma once
// The web host's side of the door to the virtual PC (pc::HostPort): the PC
// shown on the page's canvas, the page's keys and pointer given to it by the
// PC's input rule (pc::ReadyPoint), the page's clock as its timer, and sound
// through the page. As the window host does, it gives the page its thread
// whenever the shell waits: until the next input or the last of the wait's
// quiet ticks, so an idle tab wakes about twice a second on the desktop.
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/sdl/host_input.h"
#include "hosts/sdl/tape_recorder.h"
#include "hosts/sdl/tick_schedule.h"
#include "hosts/web/canvas_picture.h"
#include "hosts/web/page.h"
#include "hosts/web/page_keys.h"
#include "pc/host_port.h"

namespace kestran::web {

// Thrown from a wait when the page asks for the shell to start again (on
// the user's own menu files): the run ends there.
struct RestartAsked {
  std::string driveDirectory;
  std::string menu;
};

struct WebHostOptions {
  // Where the shell keeps its wallpaper choice; a change is told to the page.
  std::string paperPath;
  // Wallpaper patterns at full speed instead of paced as the window paces them.
  bool fast = false;
  // Where the session is recorded as a headless tape (with the page's shots), if anywhere.
  std::ostream* recording = nullptr;
};

class WebHost : public pc::HostPort {
 public:
  WebHost(Page& page, WebHostOptions options);
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  bool NextInput(pc::Machine& machine, pc::ReadyPoint point) override;
  void Idle(pc::Machine& machine, pc::WaitKind kind) override;
  void Bell(pc::Machine& machine) override;
  void SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) override;
  void SpeakerStopped(pc::Machine& machine) override;
  void ImagePut(pc::Machine& machine) override;

  // Shows what the machine's screen holds now (also after the program ended).
  void Present(const pc::Machine& machine);
  // The program has ended: the recording's last ticks; the sound stops.
  void Finish(pc::Machine& machine);

 private:
  void Gather(pc::Machine& machine);
  // A key or a click waits: a paced laying is finished at drawing speed.
  bool InputEndsLaying() const;
  // The picture of a laying so finished, shown before the input is given.
  void ShowHurriedLaying(const pc::Machine& machine);
  void Handle(const PageEvent& event);
  void Push(const sdl::HostInput& input);
  bool Apply(pc::Machine& machine, const sdl::HostInput& input);
  void GiveTicks(pc::Machine& machine, std::uint32_t ticks);
  // Before the page gets its thread: the picture, the shots asked for, the paper.
  void Settle(pc::Machine& machine, pc::WaitKind kind);
  void SleepUntil(double deadlineMs);
  // When the `ahead`th tick after those given is due, on the page's clock.
  double DueMs(std::uint32_t ahead) const;
  void TakeShots(pc::Machine& machine);
  // PAPER.ICN looked at (its stamp; a change is told to the page).
  void LookAtPaper();
  // The same, but only once the shell has written through DOS since the
  // last look: nothing else changes the file while the shell runs, and an
  // idle page looks at no file on its wake-ups.
  void LookAtPaperAfterWrites(pc::Machine& machine);

  Page& page_;
  WebHostOptions options_;
  std::optional<sdl::TapeRecorder> recorder_;
  std::uint32_t ticksRecorded_ = 0;  // of the ticks since the shell was ready, those written already

  sdl::TickSchedule schedule_;
  double startMs_ = 0;
  double lastTickWaitMs_ = 0;

  CanvasPicture picture_;
  bool pointerShown_ = false;
  int pointerX_ = -1;
  int pointerY_ = -1;

  std::deque<sdl::HostInput> pending_;
  std::vector<sdl::HostInput> translated_;
  std::vector<std::string> shotsAsked_;
  std::optional<RestartAsked> restart_;
  PageKeys keys_;

  bool pacingRun_ = false;
  bool pacingHurried_ = false;
  double paceStartMs_ = 0;
  double lastPutMs_ = 0;
  std::int64_t paceCount_ = 0;

  bool paperKnown_ = false;
  std::int64_t paperStamp_ = 0;
  std::uint64_t writesLookedAt_ = 0;  // the DOS write calls at the last look
};

}  // namespace kestran::web
