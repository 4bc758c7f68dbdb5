#include "MachineSensors/Sampling/NaturalOrder.h"

#include "Support/ScopedProcessLocale.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

// Qt sets the C library's locale to the user's; in Turkish its tolower leaves "I" alone (the
// lower case is the dotless "ı"), which must not change how names sort.
TEST(NaturalOrder, IgnoresCaseTheSameWayInATurkishLocale) {
  const testing::ScopedProcessLocale turkish("tr_TR.UTF-8");
  VORBEL_REQUIRE_PROCESS_LOCALE(turkish);
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"Item", "item", 0},
      {"IMAGE 10", "image 9", 1},
      {"Inkscape", "htop", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(naturalCompare(c.a, c.b, true), c.order) << c.a << " | " << c.b;
}

}  // namespace
}  // namespace vorbel
