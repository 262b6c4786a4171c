#include "platform/usage.h"

#include <span>
#include <string>

#include "pc/machine.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "state/forbidden.h"

namespace kestran {

namespace {

// A message written over the graphics screen would vanish with the window, so
// it also goes to DOS standard output, where the terminal keeps it.
void CopyToConsole(ShellState& state, const std::string& text) {
  // In text mode PrintText has already put the message on the text screen, so a copy would show it
  // twice.
  if (state.text.mode != ScreenMode::Graphics) return;
  pc::Dos& dos = state.machine->DosServices();
  for (char c : text) dos.DirectConsoleOutput(static_cast<std::uint8_t>(c));
  dos.DirectConsoleOutput('\r');
  dos.DirectConsoleOutput('\n');
}

// The message also goes to DOS standard error, which a host gives its own
// standard error where its standard output is not a terminal.
void CopyToStandardError(ShellState& state, const std::string& text) {
  std::string line = text + "\r\n";
  state.machine->DosServices().Write(
      pc::kStandardErrorHandle,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

void PrintMessage(ShellState& state, const std::string& text) {
  PrintText(state, text, LineEnd::Yes);
  CopyToConsole(state, text);
  CopyToStandardError(state, text);
}

// A host that starts the shell again (--loop) brings the user back to the
// menu the failing sub-menu was chosen from. Until a key, the message stays
// on a cleared screen at its top, where the text cursor's scrolling cannot
// take it away and a window would not close at once.
constexpr std::string_view kGoBackLine = "Press a key to go back.";

void WaitToComeBack(ShellState& state, UsageCode code) {
  const bool menuFault = code == UsageCode::InvalidIconFile || code == UsageCode::MenuFileNotFound;
  if (!state.comeBack.enabled || !menuFault || state.text.mode != ScreenMode::Graphics) return;
  ClearScreen(state);
  SetCursor(state, 1, 1);
  if (code == UsageCode::InvalidIconFile) {
    PrintText(state, "ERROR! Invalid icon file.", LineEnd::Yes);
  } else {
    PrintText(state, "ERROR! Invalid filename or disk full, " + state.menuPath, LineEnd::Yes);
  }
  PrintText(state, "", LineEnd::Yes);
  PrintText(state, kGoBackLine, LineEnd::Yes);
  CopyToConsole(state, std::string(kGoBackLine));
  FlushKeyboard(state);
  ReadKey(state);
  state.comeBack.endedOnMenuFault = true;
  state.comeBack.returnTo =
      state.comeBack.cameFrom.menuPath == state.menuPath ? ReturnPoint{} : state.comeBack.cameFrom;
}

}  // namespace

void ShowUsageAndExit(ShellState& state, UsageCode code) {
  switch (code) {
    case UsageCode::EmptyCommandLine:
      ClearScreen(state);
      PrintText(state, "Syntax  : KESTRAN iconmenu [/password]", LineEnd::Yes);
      PrintText(state, "", LineEnd::Yes);
      PrintText(state, "          iconmenu = Icon Menu file name (include full path if not default)", LineEnd::Yes);
      PrintText(state, "          password = DOS access password, 10 characters max.", LineEnd::Yes);
      PrintText(state, "                     Also controls exit from screen saver.", LineEnd::Yes);
      PrintText(state, "", LineEnd::Yes);
      break;
    case UsageCode::InvalidIconFile:
      PrintMessage(state, "ERROR! Invalid icon file.");
      break;
    case UsageCode::InvalidWallpaperFile:
      PrintMessage(state, "ERROR! Invalid wallpaper file.");
      break;
    case UsageCode::MenuFileNotFound:
      PrintText(state, "ERROR! Invalid filename or disk full, ", LineEnd::No);
      PrintText(state, state.menuPath, LineEnd::Yes);
      CopyToConsole(state, "ERROR! Invalid filename or disk full, " + state.menuPath);
      CopyToStandardError(state, "ERROR! Invalid filename or disk full, " + state.menuPath);
      break;
  }
  WaitToComeBack(state, code);
  state.machine->DosServices().Exit(kFatalExitCode);
}

}  // namespace kestran
