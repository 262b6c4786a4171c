// What a link may ask of the page: a menu, never the access password.
#include "hosts/web/page_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestran::testing {
namespace {

TEST(PageSettings, ALinksMenuComesWithoutAPassword) {
  struct Case {
    std::string given;
    std::string menu;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"C:\\TOOLS", "C:\\TOOLS", false},
      {"C:\\MAIN /SECRET", "C:\\MAIN", true},  // ?menu=C:%5CMAIN%20/SECRET
      {"C:\\MAIN/SECRET", "C:\\MAIN", true},
      {"/SECRET", "", true},
      {"C:\\MAIN//", "C:\\MAIN", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    bool cut = !c.cut;
    EXPECT_EQ(web::MenuFromLink(c.given, cut), c.menu) << c.given;
    EXPECT_EQ(cut, c.cut) << c.given;
  }
}

}  // namespace
}  // namespace kestran::testing
