// The code only the program's start runs (the option parser, the drive map,
// the command tail, the C++ runtime's set-up), given back once the start is
// done, as a kernel frees its init sections: the link lays it out between
// two marks (app/code_order.txt), and the pages between them are let go, so
// the window's libraries and pictures are added to a smaller set of pages.
// A page the program runs again is read back from the file when it runs.
#pragma once

#include <cstdint>

namespace kestran::app {

// The whole pages from `first` up to `last` (the marks' addresses): the
// first byte of the first one and the length; length 0 when no whole page
// lies between them (marks side by side, as in a link without the order).
struct PageRange {
  std::uintptr_t start = 0;
  std::uintptr_t length = 0;
};
PageRange WholePagesBetween(std::uintptr_t first, std::uintptr_t last, std::uintptr_t pageSize);

// Lets go of the pages of the start's code (nothing where there are none).
void ReleaseStartCode();

}  // namespace kestran::app
