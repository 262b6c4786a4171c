#pragma once
// The --help text laid out for the reader's terminal: each paragraph (a
// description or a footer sentence run, an option's description) flowed
// again and wrapped at the width, an option's description kept in its
// column.
#include <cstddef>
#include <string>

namespace kestran::app {

// The width to wrap at: COLUMNS when it holds a number, else the terminal's
// width where standard output is one, else 80; never less than 40.
std::size_t HelpWidth();

// `text` as CLI11 lays it out with options named in a column of
// `optionColumn` characters, its lines joined into paragraphs and wrapped at
// `width`. A line that starts with blanks is an option's (or its
// description's continuation, which starts at optionColumn); any other line
// continues the one before it unless that one ends a sentence or a heading.
std::string WrapHelp(const std::string& text, std::size_t width, std::size_t optionColumn);

}  // namespace kestran::app
