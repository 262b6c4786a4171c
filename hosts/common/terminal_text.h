#pragma once
// Text of the PC (code page 437) as a host writes it to a terminal or to
// standard output: UTF-8, every code below 32 as the picture the screen shows
// for it (the console font's ☺☻♥… for 1..31, a blank for 0), so that no
// byte the shell prints (a menu name holding ESC[2J or ESC]2;…BEL) reaches a
// terminal as a control. The text screen and its shots keep the codes.
#include <string>
#include <string_view>

namespace kestran::common {

// A line of the text screen, without its line end.
std::string TerminalLine(std::string_view codePage437);

// What DOS writes to its console: a carriage return, which ends a DOS line
// with the line feed, is left out; the line feed stays the line end; every
// other control is shown as its picture.
std::string TerminalConsoleText(std::string_view codePage437);

// A name or value the user gave the host (an argument, a variable, a path,
// a library's message quoting one) as a message shows it: its UTF-8 kept,
// each control (C0, DEL, C1) and each byte that is no UTF-8 shown as the
// picture the PC has for that code, as text from files is; longer than
// `shown` bytes, its first characters and its length, so that a message
// quoting it stays short.
std::string HostTextShown(std::string_view text, std::size_t shown = 256);

}  // namespace kestran::common
