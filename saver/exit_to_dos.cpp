/*
 * Checks the password, if one is set, before restoring text mode and ending the program.
 */
#include "saver/exit_to_dos.h"

#include "pc/machine.h"
#include "platform/password_prompt.h"
#include "platform/screen.h"
#include "saver/screen_saver.h"
#include "state/forbidden.h"

namespace kestran {

void ExitToDos(ShellState& state) {
  // RunScreenSaver leaves by throwing ResumeMainLoop, so a wrong answer never reaches the lines
  // below.
  if (!state.dosPassword.empty() && AskPassword(state) != state.dosPassword) RunScreenSaver(state);
  // Must come before Exit, which unwinds by throwing.
  SetScreenMode(state, ScreenMode::Text);
  state.machine->DosServices().Exit(0);
}

}  // namespace kestran
