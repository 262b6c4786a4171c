#include "platform/password_prompt.h"

#include "pc/machine.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/screen.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::int16_t kWhite = 15;
constexpr std::int16_t kBlack = 0;

// Tells the machine that the prompt is open for as long as it is, also when
// the run ends while it waits for a key.
struct PromptOpenOnTheMachine {
  explicit PromptOpenOnTheMachine(pc::Machine& onMachine) : machine(onMachine) { machine.SetPasswordPromptOpen(true); }
  ~PromptOpenOnTheMachine() { machine.SetPasswordPromptOpen(false); }
  PromptOpenOnTheMachine(const PromptOpenOnTheMachine&) = delete;
  PromptOpenOnTheMachine& operator=(const PromptOpenOnTheMachine&) = delete;
  pc::Machine& machine;
};

void Echo(ShellState& state, std::int16_t position, const char* text) {
  SetCursor(state, 1, static_cast<std::int16_t>(position + kPasswordEchoColumnOffset));
  PrintText(state, text, LineEnd::No);
}
}  // namespace

std::string AskPassword(ShellState& state) {
  const PromptOpenOnTheMachine promptOpen(*state.machine);
  std::string answer(kPasswordLength, ' ');
  std::int16_t position = 1;
  MouseHide(state);
  ClearScreen(state);
  SetTextColour(state, kWhite, kBlack);
  PrintText(state, "Password ?", LineEnd::Yes);
  for (;;) {
    const KeyCode key = ReadKey(state);
    if (key == keys::kEnter) break;
    if (key == keys::kBackspace) {
      if (position > 1) --position;
      Echo(state, position, " ");
      answer[static_cast<std::size_t>(position - 1)] = ' ';
    } else if (key > keys::kSpace) {
      // Characters 33..255; everything at 32 or below (blank, control and
      // extended keys, Esc, Tab) is ignored.
      answer[static_cast<std::size_t>(position - 1)] = static_cast<char>(static_cast<std::uint8_t>(key));
      Echo(state, position, "*");
      if (position < kPasswordLength) ++position;
    }
  }
  while (!answer.empty() && answer.back() == ' ') answer.pop_back();
  for (char& c : answer) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return answer;
}

}  // namespace kestran
