#pragma once
// A shared library opened the first time it is needed, not when the program
// starts: the headless host never loads SDL2 and what it brings (some fifty
// libraries whose symbols the dynamic linker would resolve at every start),
// and the window host never loads libpng. The functions the program calls
// are looked up all at once when the library opens, so a library that lacks
// one is refused then, with its name, and not at the call.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestran::headless {

class LibraryOnDemand {
 public:
  // `soname`: the name the dynamic linker looks for; `fallbackDirectory`:
  // where the build found the library, tried when the name alone is not
  // found (a library outside the linker's paths). `functions` in the order
  // Function() numbers them.
  LibraryOnDemand(const char* soname, const char* fallbackDirectory, std::initializer_list<const char*> functions);
  LibraryOnDemand(const LibraryOnDemand&) = delete;
  LibraryOnDemand& operator=(const LibraryOnDemand&) = delete;

  // Opens the library once. Empty when it is open, else why not (the same
  // reason at every later call).
  const std::string& Open();

  // The function at `index`, opening the library first. Where it cannot be
  // opened, says why on standard error and ends the program: a caller that
  // can go on without the library asks Open() first.
  void* Function(std::size_t index);

 private:
  const char* soname_;
  const char* fallbackDirectory_;
  std::vector<const char*> names_;
  std::vector<void*> functions_;
  bool tried_ = false;
  std::string failure_;
};

}  // namespace kestran::headless
