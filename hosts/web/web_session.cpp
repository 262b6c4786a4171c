/*
 * Builds a fresh virtual PC, shell and web host for one run, lets the shell run to its end and
 * sorts the way it ended into a RunOutcome. A launched command is only shown as text, not carried
 * out. The run then waits on its last screen for a key, a pointer press or a restart, unless a
 * restart itself ended it: then it returns at once.
 */
#include "hosts/web/web_session.h"

#include "hosts/web/launch_screen.h"
#include "hosts/web/web_host.h"
#include "pc/machine.h"
#include "pc/program_run.h"
#include "state/shell_state.h"

namespace kestran::web {

namespace {
// After a launch: the text screen with the command until a key (or a
// restart asked). Pointer moves and Alt alone do not count.
std::optional<RestartAsked> WaitForKey(Page& page) {
  for (;;) {
    PageEvent event;
    while (page.TakeEvent(event)) {
      if (event.kind == PageEventKind::Restart) {
        // Everything up to the first line feed is the first field, the rest the second. Without
        // one, split is npos, so the whole text is the first field and the second stays empty.
        const std::size_t split = event.text.find('\n');
        return RestartAsked{event.text.substr(0, split),
                            split == std::string::npos ? std::string() : event.text.substr(split + 1)};
      }
      // rfind with position 0 is a prefix test, so AltLeft and AltRight both match "Alt".
      if (event.kind == PageEventKind::KeyDown && event.code.rfind("Alt", 0) != 0 &&
          event.code.rfind("Shift", 0) != 0 && event.code.rfind("Control", 0) != 0) {
        return std::nullopt;
      }
      if (event.kind == PageEventKind::PointerButton && event.down) return std::nullopt;
      if (event.kind == PageEventKind::Shot) page.ShotTaken(event.text);
    }
    page.Wait(60000.0);
  }
}
}  // namespace

RunOutcome RunOnPage(Page& page, const RunSettings& settings, StartNotice notice) {
  pc::MachineOptions options;
  options.drives = {pc::DriveMapping{'C', settings.driveDirectory, pc::DriveAccess::ReadWrite}};
  options.currentDrive = 'C';
  options.date = settings.clock.date;
  options.ticksSinceMidnight = settings.clock.ticksSinceMidnight;
  pc::Machine machine(options);
  ShellState state;
  state.machine = &machine;
  WebHostOptions hostOptions;
  hostOptions.paperPath = settings.driveDirectory + "/PAPER.ICN";
  hostOptions.fast = settings.fast;
  hostOptions.recording = settings.recording;
  WebHost host(page, hostOptions);
  machine.AttachHost(&host);

  RunOutcome outcome;
  state.comeBack.startAt = settings.startAt;
  const std::string tail = settings.menu;
  const pc::ProgramEnd end = pc::RunProgram(machine, [&] { RunKestran(state, tail, notice); });
  host.Finish(machine);
  outcome.exitCode = end.exitCode;
  if (end.hostStop) {
    // The stop arrives as a stored exception, and rethrowing it is how its type is told: a restart
    // carries its files along, anything else counts as a host fault.
    try {
      std::rethrow_exception(end.hostStop);
    } catch (const RestartAsked& asked) {
      outcome.restart = asked;
    } catch (...) {
      outcome.hostFailed = true;
    }
  }
  // All three must hold for a launch. A non-zero exit code or an incomplete command is shown as an
  // ordinary end.
  if (end.exited && end.exitCode == 0 && end.commandComplete) {
    outcome.launched = true;
    outcome.command = end.command;
    outcome.returnTo = state.comeBack.returnTo;
    ShowLaunchedCommand(machine, LaunchedCommandText(end.command, state.launch));
    host.Present(machine);
    outcome.restart = WaitForKey(page);
  } else if (!outcome.restart) {
    // Ended in the graphics mode (a message left on the desktop), the line
    // goes under the canvas instead.
    if (machine.VideoModeNumber() == pc::kGraphicsMode) {
      page.ShowStatus(std::string(kEndedLine));
    } else {
      ShowEnded(machine);
    }
    host.Present(machine);
    outcome.restart = WaitForKey(page);
    page.ShowStatus("");
  }
  // The machine holds a plain pointer to the host, which is destroyed first, being declared later;
  // so it is detached here.
  machine.AttachHost(nullptr);
  return outcome;
}

}  // namespace kestran::web
