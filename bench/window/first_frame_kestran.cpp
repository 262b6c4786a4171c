// kestran_first_frame: the window host as kestran starts it, ended at its
// first frame, for counting the start's instructions under callgrind:
//
//   kestran_first_frame [kestran's options] MENU
//
// The shell runs behind a door of the bench's own that passes everything on
// to the window host and, once the host has presented a frame in a wait,
// ends the run as the window's close button would.
#include <iostream>

#include "app/options.h"
#include "app/run_settings.h"
#include "core/program.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_host.h"

namespace {

using namespace kestran;

class EndAtFirstFrame : public pc::HostPort {
 public:
  explicit EndAtFirstFrame(sdl::SdlHost& host) : host_(host) {}
  bool NextInput(pc::Machine& machine, pc::ReadyPoint point) override { return host_.NextInput(machine, point); }
  void Idle(pc::Machine& machine, pc::WaitKind kind) override {
    host_.Idle(machine, kind);
    if (host_.FramesPresented() > 0) throw sdl::WindowClosed{};
  }
  void TextLine(std::string_view text, std::span<const std::uint8_t> attributes, pc::ScreenMode mode) override {
    host_.TextLine(text, attributes, mode);
  }
  void ConsoleWrite(std::string_view text) override { host_.ConsoleWrite(text); }
  void ErrorWrite(std::string_view text) override { host_.ErrorWrite(text); }
  void Bell(pc::Machine& machine) override { host_.Bell(machine); }
  void SpeakerStarted(pc::Machine& machine, std::uint16_t divisor) override { host_.SpeakerStarted(machine, divisor); }
  void SpeakerStopped(pc::Machine& machine) override { host_.SpeakerStopped(machine); }
  void ImagePut(pc::Machine& machine) override { host_.ImagePut(machine); }

 private:
  sdl::SdlHost& host_;
};

// The window host's door again when the run ends, whichever way.
struct DoorPutBack {
  pc::Machine& machine;
  pc::HostPort* host;
  ~DoorPutBack() { machine.AttachHost(host); }
};

}  // namespace

int main(int argc, char** argv) {
  const app::ParseOutcome parsed = app::ParseHostOptions(argc, argv);
  if (!parsed.options) return parsed.exitCode;
  const app::HostOptions& options = *parsed.options;
  sdl::WindowOptions window;
  window.machine = app::MachineSettings(options);
  std::string reason;
  if (!app::CheckDrives(options, reason) || !app::BuildCommandTail(options, window.commandTail, reason)) {
    std::cerr << "kestran_first_frame: " << reason << "\n";
    return 2;
  }
  window.scale = options.scale;
  const std::string tail = window.commandTail;
  const common::RunResult result = sdl::RunWindowProgram(window, [&tail](ShellState& state) {
    pc::Machine& machine = *state.machine;
    auto* host = dynamic_cast<sdl::SdlHost*>(machine.Host());
    if (host == nullptr) return;
    EndAtFirstFrame door(*host);
    const DoorPutBack putBack{machine, host};
    machine.AttachHost(&door);
    RunKestran(state, tail);
  });
  if (!result.error.empty()) std::cerr << "kestran_first_frame: " << result.error << "\n";
  return result.exitCode;
}
