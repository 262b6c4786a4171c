/*
 * Carries calls from C++ to the script object Module.kestranPage and brings its answers back. The
 * EM_JS functions hold the JavaScript side, and the PageLink methods wrap them, turning strings
 * into C pointers and integer buffers into structs. Events are polled: TakeEvent has the script
 * fill two stack buffers and decodes them into a PageEvent. The object also remembers the run
 * number and tape stream given to Recording; ShotTaken and RunEnded read that stream, so it must
 * stay alive until it is replaced.
 */
#include "hosts/web/page_link.h"

#include <emscripten.h>

#include <array>
#include <vector>

#include "hosts/web/canvas_picture.h"

namespace kestran::web {

namespace {
// Each function hands over to the page's script; numbers and text through
// the module's memory.
EM_JS(double, kestran_now, (), { return performance.now(); });
// handleSleep unwinds the C++ stack and rewinds it when the script calls wakeUp, so a wait looks
// like a blocking call to its caller while the browser goes on handling events. Without the wakeUp
// call the caller never resumes.
EM_JS(void, kestran_wait, (double ms), {
  return Asyncify.handleSleep(function(wakeUp) { Module.kestranPage.wait(ms, wakeUp); });
});
// The caller provides room for six ints. HEAP32 is indexed in ints, hence the byte address shifted
// right by 2; "| 0" turns a missing field into 0 and drops a fraction, so 12.7 becomes 12.
EM_JS(int, kestran_take_event, (int* numbers, char* text, int size), {
  var event = Module.kestranPage.takeEvent();
  if (!event) return 0;
  HEAP32[numbers >> 2] = event.kind;
  HEAP32[(numbers >> 2) + 1] = event.x | 0;
  HEAP32[(numbers >> 2) + 2] = event.y | 0;
  HEAP32[(numbers >> 2) + 3] = event.button | 0;
  HEAP32[(numbers >> 2) + 4] = event.down ? 1 : 0;
  HEAP32[(numbers >> 2) + 5] = event.modifiers | 0;
  stringToUTF8(event.text || "", text, size);
  return 1;
});
EM_JS(void, kestran_show_picture, (const std::uint8_t* rgba, int width, int height, int top, int rows), {
  Module.kestranPage.showPicture(HEAPU8, rgba, width, height, top, rows);
});
// slice copies the pixels, four bytes each, so the script can keep them after the constructor's
// vector is freed. kestran_show_picture passes the whole heap and an offset instead, without a
// copy.
EM_JS(void, kestran_set_pointer, (const std::uint8_t* rgba, int width, int height), {
  Module.kestranPage.setPointer(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, kestran_show_text, (const char* text), { Module.kestranPage.showText(UTF8ToString(text)); });
EM_JS(void, kestran_show_pointer, (int shown, int x, int y), { Module.kestranPage.showPointer(shown != 0, x, y); });
EM_JS(void, kestran_tone, (double hertz), { Module.kestranPage.tone(hertz); });
EM_JS(void, kestran_silence, (), { Module.kestranPage.silence(); });
EM_JS(void, kestran_bell, (), { Module.kestranPage.bell(); });
EM_JS(void, kestran_status, (const char* text), { Module.kestranPage.showStatus(UTF8ToString(text)); });
EM_JS(void, kestran_shot_taken, (const char* name), { Module.kestranPage.shotTaken(UTF8ToString(name)); });
EM_JS(void, kestran_tape, (int run, const char* text), { Module.kestranPage.recordedTape(run, UTF8ToString(text)); });
EM_JS(void, kestran_paper_written, (const char* path), { Module.kestranPage.paperWritten(UTF8ToString(path)); });
// Only null and undefined count as not given; an empty value still returns 1. stringToUTF8 writes
// at most size bytes, the closing zero included.
EM_JS(int, kestran_setting, (const char* name, char* out, int size), {
  var value = Module.kestranPage.setting(UTF8ToString(name));
  if (value === null || value === undefined) return 0;
  stringToUTF8(String(value), out, size);
  return 1;
});
// getMonth counts from 0, so 1 is added to make January 1, as ClockAt takes it.
EM_JS(void, kestran_local_time, (int* out), {
  var now = new Date();
  var fields = [now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(), now.getMinutes(), now.getSeconds()];
  for (var i = 0; i < 6; ++i) HEAP32[(out >> 2) + i] = fields[i];
});

// The bits of event.modifiers: 5, for example, is Shift with Alt.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kNumLock = 8;
}  // namespace

PageLink::PageLink() {
  const std::vector<std::uint8_t> arrow = PointerArrow();
  kestran_set_pointer(arrow.data(), kPointerWidth, kPointerHeight);
}

double PageLink::NowMs() { return kestran_now(); }

void PageLink::Wait(double ms) { kestran_wait(ms); }

bool PageLink::TakeEvent(PageEvent& event) {
  std::array<int, 6> numbers{};
  std::array<char, 512> text{};
  if (kestran_take_event(numbers.data(), text.data(), static_cast<int>(text.size())) == 0) return false;
  // Starts from defaults, since a caller may reuse one PageEvent for a whole queue and a key's
  // code must not linger in the next event. When there is no event, the caller's object is left
  // untouched.
  event = PageEvent{};
  event.kind = static_cast<PageEventKind>(numbers[0]);
  event.x = numbers[1];
  event.y = numbers[2];
  event.button = numbers[3];
  event.down = numbers[4] != 0;
  event.shift = (numbers[5] & kShift) != 0;
  event.ctrl = (numbers[5] & kCtrl) != 0;
  event.alt = (numbers[5] & kAlt) != 0;
  event.numLock = (numbers[5] & kNumLock) != 0;
  const std::string all(text.data());
  // "KeyA", a line feed and "a" give code "KeyA" and key "a". With no line feed the whole text is
  // the code and the key is empty.
  if (event.kind == PageEventKind::KeyDown || event.kind == PageEventKind::KeyUp) {
    // The key's code, a line feed, what the layout makes of it.
    const std::size_t split = all.find('\n');
    event.code = all.substr(0, split);
    event.key = split == std::string::npos ? std::string() : all.substr(split + 1);
  } else {
    // Kept whole, line feeds included: WebHost::Handle splits a Restart's text itself.
    event.text = all;
  }
  return true;
}

void PageLink::ShowPicture(const std::uint8_t* rgba, int width, int height, int top, int rows) {
  kestran_show_picture(rgba, width, height, top, rows);
}

void PageLink::ShowText(const std::string& text) { kestran_show_text(text.c_str()); }
void PageLink::ShowPointer(bool shown, int x, int y) { kestran_show_pointer(shown ? 1 : 0, x, y); }
void PageLink::Tone(double hertz) { kestran_tone(hertz); }
void PageLink::Silence() { kestran_silence(); }
void PageLink::Bell() { kestran_bell(); }
void PageLink::ShowStatus(const std::string& text) { kestran_status(text.c_str()); }

void PageLink::ShotTaken(const std::string& name) {
  // The whole tape so far is sent, not just what is new, and it goes before the shot is announced.
  if (tape_ != nullptr) kestran_tape(run_, tape_->str().c_str());
  kestran_shot_taken(name.c_str());
}

void PageLink::PaperWritten(const std::string& path) { kestran_paper_written(path.c_str()); }

std::optional<std::string> PageLink::Setting(const std::string& name) const {
  std::array<char, 512> value{};
  if (kestran_setting(name.c_str(), value.data(), static_cast<int>(value.size())) == 0) return std::nullopt;
  return std::string(value.data());
}

StartClock PageLink::LocalClock() const {
  std::array<int, 6> fields{};
  kestran_local_time(fields.data());
  return ClockAt(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
}

void PageLink::Recording(int run, std::ostringstream* tape) {
  // The stream is borrowed, not owned; null means no tape is sent.
  run_ = run;
  tape_ = tape;
}

void PageLink::RunEnded() {
  if (tape_ != nullptr) kestran_tape(run_, tape_->str().c_str());
}

}  // namespace kestran::web
