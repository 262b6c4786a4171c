#include "app/start_code.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>

namespace kestran::app {

namespace {

// More segments than a program has: the rest are left alone.
constexpr std::size_t kMostSegments = 8;

struct ProgramSegments {
  std::uintptr_t inside = 0;  // an address of the program's own code
  std::array<PageRange, kMostSegments> found{};  // the read-only segments, page-rounded
  std::size_t count = 0;
  // The loader's relocation tables (.rela.dyn, .rela.plt), read only at start.
  std::array<PageRange, 2> relocations{};
};

// Where the dynamic section's table of `addressTag` lies, `sizeTag` long;
// glibc has already moved the address by the load address, another loader
// may not have.
PageRange DynamicTable(const dl_phdr_info& object, const ElfW(Dyn) * dynamic, ElfW(Sxword) addressTag,
                       ElfW(Sxword) sizeTag) {
  std::uintptr_t address = 0;
  std::uintptr_t size = 0;
  for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == addressTag) address = entry->d_un.d_ptr;
    if (entry->d_tag == sizeTag) size = entry->d_un.d_val;
  }
  if (address == 0 || size == 0) return {};
  if (address < object.dlpi_addr) address += object.dlpi_addr;
  return {address, size};
}

bool Holds(const dl_phdr_info& object, std::uintptr_t address) {
  for (ElfW(Half) i = 0; i < object.dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = object.dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    const std::uintptr_t start = object.dlpi_addr + header.p_vaddr;
    if (address >= start && address - start < header.p_memsz) return true;
  }
  return false;
}

int FindReadOnlySegments(dl_phdr_info* object, std::size_t, void* data) {
  auto& program = *static_cast<ProgramSegments*>(data);
  // Only the program itself: the object whose code this is.
  if (!Holds(*object, program.inside)) return 0;
  const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  for (ElfW(Half) i = 0; i < object->dlpi_phnum && program.count < kMostSegments; ++i) {
    const ElfW(Phdr)& header = object->dlpi_phdr[i];
    // A writable segment holds the relocated data (and, once made
    // read-only, the RELRO pages): its pages are the program's own, not
    // the file's, and would be lost.
    if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0 || header.p_memsz == 0) continue;
    const std::uintptr_t first = object->dlpi_addr + header.p_vaddr;
    // A read-only segment is mapped from its first page to its last.
    const std::uintptr_t start = first / pageSize * pageSize;
    const std::uintptr_t end = (first + header.p_memsz + pageSize - 1) / pageSize * pageSize;
    program.found[program.count++] = {start, end - start};
  }
  for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = object->dlpi_phdr[i];
    if (header.p_type != PT_DYNAMIC) continue;
    const auto* dynamic = reinterpret_cast<const ElfW(Dyn)*>(object->dlpi_addr + header.p_vaddr);
    const PageRange tables[] = {DynamicTable(*object, dynamic, DT_RELA, DT_RELASZ),
                                DynamicTable(*object, dynamic, DT_JMPREL, DT_PLTRELSZ)};
    for (std::size_t t = 0; t < program.relocations.size(); ++t) {
      program.relocations[t] = WholePagesBetween(tables[t].start, tables[t].start + tables[t].length, pageSize);
    }
  }
  return 1;
}

bool Within(const PageRange& inner, const PageRange& outer) {
  return inner.length != 0 && inner.start >= outer.start &&
         inner.start + inner.length <= outer.start + outer.length;
}

// The relocation tables' pages made a mapping of their own (a flag that
// changes only what a core dump holds, and a read-only file mapping is not
// dumped anyway): the kernel maps a file's pages in 64 KiB blocks around
// each page touched, within one mapping, and the symbol look-ups of the
// libraries opened later touch the tables beside them.
void SetApart(const PageRange& pages, const ProgramSegments& program) {
  for (std::size_t i = 0; i < program.count; ++i) {
    if (Within(pages, program.found[i])) {
      ::madvise(reinterpret_cast<void*>(pages.start), pages.length, MADV_DONTDUMP);
      return;
    }
  }
}

void GiveBack(const PageRange& pages) {
  if (pages.length == 0) return;
  // A private mapping of the file never written: the page table entries go,
  // and a page touched again is read back from the file's cache.
  ::madvise(reinterpret_cast<void*>(pages.start), pages.length, MADV_DONTNEED);
}

}  // namespace

PageRange WholePagesBetween(std::uintptr_t first, std::uintptr_t last, std::uintptr_t pageSize) {
  if (pageSize == 0 || last <= first) return {};
  const std::uintptr_t start = (first + pageSize - 1) / pageSize * pageSize;
  const std::uintptr_t end = last / pageSize * pageSize;
  if (end <= start) return {};
  return {start, end - start};
}

SegmentPages PagesToGiveBack(std::uintptr_t first, std::uintptr_t last, std::uintptr_t keep,
                             std::uintptr_t pageSize) {
  if (pageSize == 0 || last <= first) return {};
  const std::uintptr_t keepStart = keep / pageSize * pageSize;
  if (keep < first || keep >= last) return {WholePagesBetween(first, last, pageSize), {}};
  return {WholePagesBetween(first, keepStart, pageSize),
          WholePagesBetween(keepStart + pageSize, last, pageSize)};
}

void ReleaseProgramPages() {
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  ProgramSegments program;
  program.inside = reinterpret_cast<std::uintptr_t>(&ReleaseProgramPages);
  ::dl_iterate_phdr(&FindReadOnlySegments, &program);
  for (const PageRange& table : program.relocations) SetApart(table, program);
  for (std::size_t i = 0; i < program.count; ++i) {
    const PageRange& segment = program.found[i];
    const SegmentPages pages = PagesToGiveBack(segment.start, segment.start + segment.length,
                                               program.inside, static_cast<std::uintptr_t>(pageSize));
    GiveBack(pages.before);
    GiveBack(pages.after);
  }
}

}  // namespace kestran::app
