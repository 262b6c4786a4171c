#include "app/start_code.h"

#include <sys/mman.h>
#include <unistd.h>

// The two marks: empty functions the code order lays out before and after
// the start's code. extern "C" so that the order names them plainly.
extern "C" {
__attribute__((noinline, used)) void kestran_start_code_first() { __asm__ volatile(""); }
__attribute__((noinline, used)) void kestran_start_code_last() { __asm__ volatile(""); }
}

namespace kestran::app {

namespace {
// More than the program's whole code: marks that far apart are not the
// order's, and nothing is let go.
constexpr std::uintptr_t kMostStartCode = 4u << 20;
}  // namespace

PageRange WholePagesBetween(std::uintptr_t first, std::uintptr_t last, std::uintptr_t pageSize) {
  if (pageSize == 0 || last <= first) return {};
  const std::uintptr_t start = (first + pageSize - 1) / pageSize * pageSize;
  const std::uintptr_t end = last / pageSize * pageSize;
  if (end <= start) return {};
  return {start, end - start};
}

void ReleaseStartCode() {
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  const auto first = reinterpret_cast<std::uintptr_t>(&kestran_start_code_first);
  const auto last = reinterpret_cast<std::uintptr_t>(&kestran_start_code_last);
  const PageRange pages = WholePagesBetween(first, last, static_cast<std::uintptr_t>(pageSize));
  if (pages.length == 0 || pages.length > kMostStartCode) return;
  // The program's own code, mapped from its file: the pages go back to the
  // file's cache and come again from it if they are run.
  ::madvise(reinterpret_cast<void*>(pages.start), pages.length, MADV_DONTNEED);
}

}  // namespace kestran::app
