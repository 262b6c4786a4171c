#include "app/typed_back_password.h"

#include <utility>

#include "pc/code_page_437.h"

namespace kestran::app {

namespace {

bool Typable(unsigned char code) { return code > 0x20 && code != 0x7F; }

// A blank can be in the answer only as the run Backspace leaves after ten
// typed characters: positions k..9 of ten, the tenth no blank.
bool BlanksCanBeTyped(std::string_view password) {
  const std::size_t first = password.find(' ');
  if (first == std::string_view::npos) return true;
  if (password.size() != kLongestPassword) return false;
  const std::size_t last = password.find_last_of(' ');
  return last == kLongestPassword - 2 && password.find_first_not_of(' ', first) == last + 1;
}

}  // namespace

bool PasswordTypedBack(std::string_view given, std::string& codePage437, std::string& reason, bool* cut) {
  codePage437.clear();
  if (cut != nullptr) *cut = false;
  if (given.empty()) {
    reason = "is empty";
    return false;
  }
  for (char c : given) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
      reason = "holds a control character, which cannot be typed at the password prompt";
      return false;
    }
  }
  std::string converted;
  switch (pc::FromUtf8(given, converted)) {
    case pc::Utf8Reading::Done:
      break;
    case pc::Utf8Reading::NotUtf8:
      reason = "is not UTF-8 text";
      return false;
    case pc::Utf8Reading::MissingCharacter:
      reason = "holds a character that code page 437 lacks, which cannot be typed at the password prompt";
      return false;
  }
  const std::size_t end = converted.find_last_not_of(' ');
  if (end == std::string::npos) {
    reason = "holds only blanks";
    return false;
  }
  converted.resize(end + 1);
  // The shell keeps the first 10 characters of a longer password (its
  // trailing blanks dropped first), and so does the host: what is left must
  // then be typable, blanks and all.
  if (converted.size() > kLongestPassword) {
    converted.resize(kLongestPassword);
    if (cut != nullptr) *cut = true;
  }
  for (char c : converted) {
    if (c != ' ' && !Typable(static_cast<unsigned char>(c))) {
      reason = "holds a character that cannot be typed at the password prompt";
      return false;
    }
  }
  if (!BlanksCanBeTyped(converted)) {
    reason = "holds a blank, which the password prompt does not take";
    return false;
  }
  codePage437 = std::move(converted);
  return true;
}

}  // namespace kestran::app
