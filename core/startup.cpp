#include "core/startup.h"

#include <algorithm>
#include <string>

#include "accessories/date_services.h"
#include "core/activation.h"
#include "core/main_loop.h"
#include "desktop/command_file.h"
#include "core/program.h"
#include "platform/usage.h"
#include "desktop/desktop_drawing.h"
#include "desktop/dos_files.h"
#include "desktop/menu_file.h"
#include "desktop/wallpaper.h"
#include "pc/machine.h"
#include "platform/clock_text.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/number_text.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "state/forbidden.h"

namespace kestran {

namespace {
constexpr std::size_t kPasswordLimit = 10;

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void SetStartColours(ColourMap& colours) {
  colours.Black = 0;
  colours.DarkGrey = 8;
  colours.LightGrey = 7;
  colours.Red = 4;
  colours.LightRed = 12;
  colours.Brown = 6;
  colours.Yellow = 14;
  colours.LightGreen = 10;
  colours.Green = 2;
  colours.Cyan = 3;
  colours.LightCyan = 11;
  colours.LightBlue = 9;
  colours.Blue = 1;
  colours.Magenta = 5;
  colours.LightMagenta = 13;
  colours.White = 15;
}

// The directory of the menu file: the name's path up to its last backslash,
// else the current drive and directory.
std::string MenuDirectoryOf(ShellState& state, const std::string& nameText) {
  const std::int16_t last = FindLast(static_cast<std::int16_t>(nameText.size()), nameText, "\\");
  if (last > 0) return nameText.substr(0, static_cast<std::size_t>(last));
  const char drive = static_cast<char>(CurrentDrive(state));
  std::string directory(1, drive);
  directory += ':';
  directory += CurrentDirectory(state, std::string(1, drive));
  if (directory.back() != '\\') directory += '\\';
  return directory;
}

void ShowNotice(ShellState& state) {
  PrintText(state, "", LineEnd::Yes);
  PrintText(state, kNoticeLine, LineEnd::Yes);
  SetTextColour(state, 20, 0);
  PrintText(state, kNoticeWarning, LineEnd::Yes);
  SetTextColour(state, 7, 0);
  PrintText(state, "", LineEnd::Yes);
  Beep(state);
  PrintText(state, "Type any key to continue ...", LineEnd::Yes);
  FlushKeyboard(state);
  ReadKey(state);
}
// The menu of comeBack.startAt in place of the main menu, on its page (the
// last one if the menu has fewer now), when it is still a usable menu file;
// otherwise the main menu as always. Only a host that starts the shell again
// sets startAt.
bool OpenReturnMenu(ShellState& state) {
  const ReturnPoint& back = state.comeBack.startAt;
  if (back.menuPath.empty()) return false;
  const std::int32_t size = FileSize(state, back.menuPath);
  if (size <= 0 || size % static_cast<std::int32_t>(IconRecord::kSize) > 1) return false;
  state.menuPath = back.menuPath;
  ValidateMenuFile(state);
  state.currentPage = std::clamp<std::int16_t>(back.page, 1, state.pageCount);
  return true;
}

void HighlightReturnSlot(ShellState& state) {
  const SlotId slot = state.comeBack.startAt.slot;
  if (slot <= state.selectedSlot || slot > state.lastSlot) return;
  DrawIconLabel(state, state.selectedSlot, colour::kWhite, colour::kBlack);
  state.selectedSlot = slot;
  DrawIconLabel(state, state.selectedSlot, colour::kBlack, colour::kWhite);
}
}  // namespace

CommandLine ParseCommandTail(std::string_view commandTail) {
  std::size_t start = 0;
  while (start < commandTail.size() && commandTail[start] == ' ') ++start;
  std::string name;
  for (std::size_t i = start; i < commandTail.size(); ++i) {
    const char c = commandTail[i];
    if (c == '\r' || c == '\0') break;
    name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  CommandLine line;
  line.empty = name.empty();
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos) {
    line.password = WithoutTrailingBlanks(name.substr(slash + 1));
    if (line.password.size() > kPasswordLimit) line.password.resize(kPasswordLimit);
    name = WithoutTrailingBlanks(name.substr(0, slash));
  }
  line.nameText = name;
  return line;
}

std::string BuildDateLine(std::string_view date) {
  static constexpr const char* kWeekdays[] = {" - Sunday, ",   " - Monday, ", " - Tuesday, ", " - Wednesday, ",
                                              " - Thursday, ", " - Friday, ", " - Saturday, "};
  std::string line;
  const std::int16_t weekday = WeekdayOfDate(std::string(date));
  if (weekday >= 1 && weekday <= 7) line += kWeekdays[weekday - 1];
  line += MonthName(ParseInt(std::string(date.substr(0, 2))));
  line += ". ";
  line += std::string(date.substr(3, 2));
  line += ", ";
  line += std::string(date.substr(date.size() >= 4 ? date.size() - 4 : 0));
  return line;
}

void RunKestran(ShellState& state, std::string_view commandTail, StartNotice notice) {
  // Only a colour VGA display will do.
  if (DetectDisplay(state) != DisplayType::VgaColour) {
    PrintText(state, "Color VGA video system required.", LineEnd::Yes);
    state.machine->DosServices().Exit(1);
  }
  state.text.mode = ScreenMode::Text;
  // The command line: the mouse speed and password start afresh, an empty line shows the usage.
  state.mouseSpeed = 5;
  state.dosPassword.clear();
  const CommandLine line = ParseCommandTail(commandTail);
  if (line.empty) ShowUsageAndExit(state, UsageCode::EmptyCommandLine);
  state.dosPassword = line.password;
  std::string name = line.nameText;
  // The menu directory, the wallpaper path and the default extension.
  state.menuDirectory = MenuDirectoryOf(state, name);
  state.paperPath = state.menuDirectory + "PAPER.ICN";
  if (name.find('.') == std::string::npos) name += ".MNU";
  state.menuPath = name;
  // The files; both end the program when they are unusable.
  ValidateMenuFile(state);
  CountWallpapers(state);
  // The notice, in the text mode that DOS left.
  if (notice == StartNotice::Show) ShowNotice(state);
  // The colours, the graphics mode, the mouse and the hot spots.
  SetStartColours(state.colourMap);
  SetScreenMode(state, ScreenMode::Graphics);
  std::int16_t present = 0;
  MouseInit(state, present);
  state.mousePresent = present;
  ResetHotSpots(state);
  // The date line, built once.
  state.dateLine = BuildDateLine(SystemDateText(state));
  // A launcher's later start opens the menu and page the user left.
  const bool returning = OpenReturnMenu(state);
  // The frame, the wallpaper and the first page.
  DrawFrame(state);
  ChooseStartWallpaper(state);
  // The first desktop's wallpaper is seen being laid.
  PaceNextLaying(state);
  DrawPage(state);
  if (returning) HighlightReturnSlot(state);
  // What kept the last launch from running, told where the user looks.
  if (!state.comeBack.startProblem.empty()) {
    ShowLaunchProblem(state, state.comeBack.startProblem);
    RedrawDesktopAt(state, state.selectedSlot);
  }
  // The mouse speed, then the main loop, which never returns.
  if (state.mousePresent != kFalse) MouseSetSpeed(state, state.mouseSpeed);
  RunMainLoop(state);
}

}  // namespace kestran
