// The program's own read-only pages (its code, its read-only data, its
// symbol tables, relocations and unwind tables), given back once the start
// is done, as a kernel frees its init sections: what the start alone read
// (the option parser, the drive map, the command tail, the runtime's set-up,
// the loader's relocations) goes, and the window's libraries and pictures
// are added to the pages the session itself touches from then on. A page
// the program reads or runs again is read back from the file when it does.
#pragma once

#include <cstdint>

namespace kestran::app {

// The whole pages from `first` up to `last`: the first byte of the first
// one and the length; length 0 when no whole page lies between them.
struct PageRange {
  std::uintptr_t start = 0;
  std::uintptr_t length = 0;
};
PageRange WholePagesBetween(std::uintptr_t first, std::uintptr_t last, std::uintptr_t pageSize);

// The pages of a read-only segment mapped at [first, last), less the one
// page at `keep` (the code that gives them back runs there): up to two
// ranges, the pages before it and the pages after it.
struct SegmentPages {
  PageRange before;
  PageRange after;
};
SegmentPages PagesToGiveBack(std::uintptr_t first, std::uintptr_t last, std::uintptr_t keep,
                             std::uintptr_t pageSize);

// Lets go of the pages of the program's own read-only file mappings (never
// a shared library's, never a writable segment's, never the page this
// procedure runs in).
void ReleaseProgramPages();

}  // namespace kestran::app
