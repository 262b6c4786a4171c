#include "core/activation.h"

#include <optional>
#include <string>

#include "desktop/command_file.h"
#include "desktop/desktop_drawing.h"
#include "desktop/dos_files.h"
#include "desktop/menu_file.h"
#include "pc/machine.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/password_prompt.h"
#include "platform/screen.h"
#include "saver/screen_saver.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field, std::size_t length = N) {
  return TrimRight(std::string(field.data(), length < N ? length : N));
}

void OpenSubMenu(ShellState& state, const std::array<char, 15>& targetField, SlotId slot) {
  MouseHide(state);
  // Where a launcher that starts the shell again comes back to should this
  // sub-menu not open.
  state.comeBack.cameFrom = {state.menuPath, state.currentPage, slot};
  // Every sub-menu is found below the directory of the menu named on the
  // command line, whichever menu shows now; no extension is added.
  state.menuPath = state.menuDirectory + FieldText(targetField, kSubMenuNameLength);
  DrawFrame(state);
  ValidateMenuFile(state);
  DrawPage(state);
}

// A key names its command in the menu's command file: found, it goes to the
// host with the launch; missing or unsound, the user is told, nothing runs,
// and the desktop comes back as it was.
bool TakeMenuCommand(ShellState& state, const std::string& target, SlotId slot) {
  const std::optional<std::uint32_t> record = CommandKeyRecord(target);
  if (!record) return true;
  MenuCommand entry;
  std::string problem;
  if (!LookUpMenuCommand(state, *record, entry, problem)) {
    MouseHide(state);
    ShowCommandFileError(state, problem);
    RedrawDesktopAt(state, slot);
    return false;
  }
  state.launch = {true, entry.command, entry.directory, entry.terminal};
  return true;
}

[[noreturn]] void Launch(ShellState& state, const std::string& command, SlotId slot) {
  state.comeBack.returnTo = {state.menuPath, state.currentPage, slot};
  // A 15-character command and its carriage return are one key more than the
  // ring holds; the keyboard keeps the last one behind the ring, so the whole
  // command is handed over.
  StuffKeyboard(state, command + "\r");
  SetScreenMode(state, ScreenMode::Text);
  state.machine->DosServices().Exit(0);
}
}  // namespace

void RedrawDesktopAt(ShellState& state, SlotId slot) {
  MouseHide(state);
  DrawFrame(state);
  DrawPage(state);
  if (slot != state.selectedSlot && slot <= state.lastSlot) {
    DrawIconLabel(state, state.selectedSlot, colour::kWhite, colour::kBlack);
    state.selectedSlot = slot;
    DrawIconLabel(state, state.selectedSlot, colour::kBlack, colour::kWhite);
  }
}

void ActivateSlot(ShellState& state, SlotId slot) {
  const auto index = static_cast<std::size_t>(slot - kFirstSlot);
  const std::array<char, 15>& targetField = state.slotTargets[index];
  const std::string target = FieldText(targetField);
  if (target.empty()) return;
  const std::string stored = FieldText(state.slotPasswords[index]);
  const std::string answer = stored.empty() ? std::string() : AskPassword(state);
  if (answer != stored) RunScreenSaver(state);
  if (std::string(targetField.data(), targetField.size()).find('.') != std::string::npos) {
    OpenSubMenu(state, targetField, slot);
    return;
  }
  if (!TakeMenuCommand(state, target, slot)) return;
  Launch(state, target, slot);
}

}  // namespace kestran
