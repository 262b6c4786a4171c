/*
 * Loads a shared library on first demand and hands out its functions by number. Function() goes
 * through Open(), which does its work once and remembers the outcome in failure_: after it has
 * run, an empty failure_ means functions_ holds one address for each entry of names_, in the same
 * order. The handle is not kept after success, so the library stays loaded.
 */
#include "hosts/headless/library_on_demand.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace kestran::headless {

LibraryOnDemand::LibraryOnDemand(const char* soname, const char* fallbackDirectory,
                                 std::initializer_list<const char*> functions)
    : soname_(soname), fallbackDirectory_(fallbackDirectory), names_(functions) {}

const std::string& LibraryOnDemand::Open() {
  if (tried_) return failure_;
  tried_ = true;
  // Lazy binding where the library allows it; its own symbols stay out of
  // the program's scope, so nothing the program defines is looked up there.
  void* handle = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr && fallbackDirectory_ != nullptr && *fallbackDirectory_ != '\0') {
    const std::string path = std::string(fallbackDirectory_) + "/" + soname_;
    handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  }
  if (handle == nullptr) {
    // dlerror describes the latest failed dlopen, so when the fallback was tried the reason is
    // about that path.
    const char* reason = dlerror();
    failure_ = "cannot load " + std::string(soname_) + (reason != nullptr ? " (" + std::string(reason) + ")" : "");
    return failure_;
  }
  functions_.reserve(names_.size());
  for (const char* name : names_) {
    void* function = dlsym(handle, name);
    if (function == nullptr) {
      failure_ = std::string(soname_) + " has no " + name + " (too old a version)";
      // These addresses point into the library that is closed next.
      functions_.clear();
      dlclose(handle);
      return failure_;
    }
    functions_.push_back(function);
  }
  return failure_;
}

void* LibraryOnDemand::Function(std::size_t index) {
  if (const std::string& failure = Open(); !failure.empty()) {
    std::fprintf(stderr, "kestran: %s\n", failure.c_str());
    std::exit(2);
  }
  return functions_[index];
}

}  // namespace kestran::headless
