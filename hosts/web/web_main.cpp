// kestran in a web page: the shell on the virtual PC, with the page's
// drive as C: (the demo desktop, or the user's own menu files), again and
// again: a launch shows its command and a key brings the desktop back.
#include <memory>
#include <sstream>

#include "hosts/web/page_link.h"
#include "hosts/web/page_settings.h"
#include "hosts/web/web_session.h"

int main() {
  using namespace kestran;
  web::PageLink page;
  web::RunSettings settings;
  if (auto drive = page.Setting("drive")) settings.driveDirectory = *drive;
  if (auto menu = page.Setting("menu")) {
    bool cut = false;
    settings.menu = web::MenuFromLink(*menu, cut);
    if (cut) page.ShowStatus("A link cannot set the access password: ?menu= is taken without its /PASSWORD");
  }
  settings.fast = page.Setting("fast").has_value();
  // A fixed start clock (tests); otherwise the page's local time at each start.
  std::optional<web::StartClock> fixed;
  if (auto clock = page.Setting("clock")) {
    fixed = web::ParseStartClock(*clock);
    if (!fixed) page.ShowStatus("?clock=" + *clock + " is not YYYY-MM-DDTHH:MM:SS: the page's own time is used");
  }
  const bool record = page.Setting("record").has_value();
  StartNotice notice = StartNotice::Show;
  for (int run = 0;; ++run) {
    settings.clock = fixed ? *fixed : page.LocalClock();
    std::unique_ptr<std::ostringstream> tape;
    if (record) {
      tape = std::make_unique<std::ostringstream>();
      page.Recording(run, tape.get());
    }
    settings.recording = tape.get();
    const web::RunOutcome outcome = web::RunOnPage(page, settings, notice);
    page.RunEnded();
    page.Recording(run, nullptr);
    if (outcome.restart && !outcome.restart->driveDirectory.empty()) {
      settings.driveDirectory = outcome.restart->driveDirectory;
      if (!outcome.restart->menu.empty()) settings.menu = outcome.restart->menu;
    }
    // As --loop: the notice only the first time, after a launch.
    notice = outcome.launched && !outcome.restart ? StartNotice::Skip : StartNotice::Show;
    settings.startAt = notice == StartNotice::Skip ? outcome.returnTo : ReturnPoint{};
  }
}
