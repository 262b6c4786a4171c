#pragma once
// A DOS-access password given to the host (/PASSWORD, --password-file,
// KESTRAN_PASSWORD) is kept only when the shell's password prompt can give it
// back: else EXIT and the screen saver could never be passed.
//
// The prompt keeps 10 characters and takes a key only when its code is above
// 32: the characters 33..126 of the keys and 128..255 (what the BIOS stores
// for a character typed with Alt on the keypad; the window host stores it for
// the host keyboard's character, é as 130, and a tape for its byte). Code
// 127 (Ctrl+Backspace) is refused too: no one means it in a password. It ignores the blank, and the only blanks an answer can hold are
// the run that Backspace leaves after ten characters were typed: one run
// ending at the ninth of ten characters. The shell keeps the password with
// its trailing blanks removed, and both turn a..z into A..Z. Of a longer
// password the shell keeps the first 10 characters, and so does the host.
#include <cstddef>
#include <string>
#include <string_view>

namespace kestran::app {

inline constexpr std::size_t kLongestPassword = 10;

// The password as given (UTF-8 text) to code page 437, as the shell keeps it
// (trailing blanks removed, then its first 10 characters; `cut`, when given,
// says whether more were given). False with the reason when it is empty,
// blank, no UTF-8, holds a control character or one code page 437 lacks
// anywhere, or keeps what cannot be typed back; the reason never shows the
// password.
bool PasswordTypedBack(std::string_view given, std::string& codePage437, std::string& reason, bool* cut = nullptr);

}  // namespace kestran::app
