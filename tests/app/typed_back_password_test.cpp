#include "app/typed_back_password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestran::testing {
namespace {

TEST(TypedBackPassword, KeepsWhatThePromptCanGiveBackAndSaysWhyNot) {
  struct Case {
    std::string given;
    std::string kept;    // code page 437, when taken
    std::string reason;  // part of the reason, when refused
    bool cut = false;    // more than the 10 characters kept were given
  };
  const std::vector<Case> cases = {
      {"secret", "secret", ""},  // the shell and the prompt both make it upper case
      {"!~{}/\\", "!~{}/\\", ""},
      {"ABCDEFGHIJ", "ABCDEFGHIJ", ""},
      {"secret   ", "secret", ""},               // trailing blanks: the shell drops them too
      {"\xC3\xA9t\xC3\xA9", "\x82t\x82", ""},   // été: é is code 130, typed with Alt on the keypad
      {"\xC2\xA0x", "\xFFx", ""},               // the no-break space, code 255
      // The one blank a prompt's answer can hold: the run Backspace leaves
      // after ten characters, ending at the ninth.
      {"ABCDEFGH J", "ABCDEFGH J", ""},
      {"ABCD     J", "ABCD     J", ""},
      {"         J", "         J", ""},
      // Of a longer password the first 10 characters count, as in the shell.
      {"ABCDEFGHIJK", "ABCDEFGHIJ", "", true},
      {"secret-and-more   ", "secret-and", "", true},
      {"\xC3\xA9t\xC3\xA9-\xC3\xA9t\xC3\xA9-\xC3\xA9t\xC3\xA9", "\x82t\x82-\x82t\x82-\x82t", "", true},  // characters, not bytes
      {"ABCDEFGH JKLM", "ABCDEFGH J", "", true},
      {"ABCDEFGHI JK", "", "blank"},     // the tenth kept is a blank
      {"ABCDEFGHIJ\x01", "", "control character"},  // refused wherever it stands
      {"ABCDEFGHIJ\xE2\x82\xAC", "", "code page 437 lacks"},
      {"AB CD", "", "blank"},
      {" SECRET", "", "blank"},
      {"ABCDEFG H J", "", "blank"},  // its first 10 end in a blank
      {"ABC DEFG J", "", "blank"},   // two runs
      {"ABCDEFG HJ", "", "blank"},   // a run that ends at the eighth
      {"", "", "is empty"},
      {"    ", "", "only blanks"},
      {"ab\tc", "", "control character"},
      {"ab\x7F", "", "control character"},
      {std::string("a\0b", 3), "", "control character"},
      {"\xE2\x82\xAC", "", "code page 437 lacks"},  // €
      {"\xE2\x98\xBA", "", "cannot be typed"},      // ☺ is code 1, a control key
      {"\xE2\x8C\x82", "", "cannot be typed"},      // ⌂ is code 127
      {"\xC3", "", "not UTF-8"},
      {"\xC0\xAF", "", "not UTF-8"},  // an overlong '/'
      {"\xE9t\xE9", "", "not UTF-8"},  // Latin-1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.given + "'");
    std::string kept = "untouched";
    std::string reason;
    bool cut = false;
    const bool taken = app::PasswordTypedBack(c.given, kept, reason, &cut);
    EXPECT_EQ(taken, c.reason.empty()) << reason;
    if (taken) {
      EXPECT_EQ(kept, c.kept);
      EXPECT_EQ(cut, c.cut);
    } else {
      EXPECT_EQ(kept, "");
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
      if (c.given.size() > 2) {
        EXPECT_EQ(reason.find(c.given), std::string::npos) << reason;  // never shown
      }
    }
  }
}

}  // namespace
}  // namespace kestran::testing
