/*
 * Checks a wrapper that loads a shared library when it is first needed and looks up a list of
 * functions in it. Open returns an empty string on success and otherwise the reason, the same on
 * every call; Function takes an index into the list of names and ends the process when the library
 * cannot be opened. The maths library serves as the one that is there, and an invented name as the
 * one that is not.
 */
#include "hosts/headless/library_on_demand.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "fixtures/temporary_directory.h"

namespace kestran::testing {
namespace {

using headless::LibraryOnDemand;

TEST(LibraryOnDemand, OpensOnceAndLooksUpEveryFunction) {
  LibraryOnDemand library("libm.so.6", "", {"cos", "sqrt"});
  EXPECT_EQ(library.Open(), "");
  EXPECT_EQ(library.Open(), "");
  // Indices follow the order of the names given above: 0 is cos and 1 is sqrt. Function returns an
  // untyped address, so the caller must cast it to the right signature.
  const auto squareRoot = reinterpret_cast<double (*)(double)>(library.Function(1));
  const auto cosine = reinterpret_cast<double (*)(double)>(library.Function(0));
  EXPECT_EQ(squareRoot(81.0), 9.0);
  EXPECT_EQ(cosine(0.0), 1.0);
}

TEST(LibraryOnDemand, RefusesWithTheReasonEveryTime) {
  struct Case {
    const char* soname;
    const char* fallbackDirectory;
    const char* function;
    std::string reason;  // the start of what Open() says
  };
  const Case cases[] = {
      {"libkestran-not-there.so.0", "", "cos", "cannot load libkestran-not-there.so.0 (libkestran-not-there.so.0: "},
      {"libkestran-not-there.so.0", "/nonexistent", "cos", "cannot load libkestran-not-there.so.0 ("},
      {"libm.so.6", "", "kestran_not_a_function", "libm.so.6 has no kestran_not_a_function"},
  };
  for (const Case& c : cases) {
    // A function that exists comes first, so the lookup has to go on past a success to find the
    // missing one.
    LibraryOnDemand library(c.soname, c.fallbackDirectory, {"sqrt", c.function});
    const std::string first = library.Open();
    // Only the start is compared, because the dynamic linker's own wording follows it.
    EXPECT_EQ(first.rfind(c.reason, 0), 0u) << first;
    EXPECT_EQ(library.Open(), first);
  }
}

TEST(LibraryOnDemand, ALibraryOutsideTheLinkersPathsIsFoundWhereTheBuildFoundIt) {
  // The maths library under a name of its own, in a directory the dynamic
  // linker does not search.
  Dl_info maths{};
  // Asks the linker which file holds cos, so the test needs no fixed path to the maths library.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&::cos), &maths), 0);
  TemporaryDirectory directory;
  std::filesystem::create_symlink(maths.dli_fname, directory.File("libkestran-maths.so.1"));
  LibraryOnDemand elsewhere("libkestran-maths.so.1", directory.Path().c_str(), {"cos"});
  EXPECT_EQ(elsewhere.Open(), "");
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(elsewhere.Function(0))(0.0), 1.0);
  // The same name without the fallback directory must fail, which shows that the first library was
  // found through that directory.
  LibraryOnDemand nowhere("libkestran-maths.so.1", "", {"cos"});
  EXPECT_NE(nowhere.Open(), "");
}

TEST(LibraryOnDemandDeathTest, AFunctionOfALibraryThatCannotOpenEndsTheRunWithTheReason) {
  LibraryOnDemand library("libkestran-not-there.so.0", "", {"cos"});
  // Open is not called first, so Function has to try the load itself. The check runs in a child
  // process, as the call exits with code 2.
  EXPECT_EXIT(library.Function(0), ::testing::ExitedWithCode(2), "kestran: cannot load libkestran-not-there.so.0");
}

}  // namespace
}  // namespace kestran::testing
