// Which characters of a rolling figure stand still from one text to the next.
#include "MonitorUI/Charts/NumberRoll.h"
#include "Platform/Base/TextTransform.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using Kept = std::map<std::size_t, std::size_t>;

TEST(NumberRoll, KeptColumnsAlignTheTextsAtTheirEnds) {
  struct Case {
    const char* from;
    const char* to;
    Kept kept;
  };
  const Case cases[] = {
      {"41", "42", {{0, 0}}},
      {"12.5", "13.5", {{0, 0}, {2, 2}, {3, 3}}},
      {"98", "101", {}},
      {"9", "10", {}},
      {"12.5", "9.8", {{1, 2}}},  // only the point stays
      {"5", "5.0", {}},
      {"1,234", "1,240", {{0, 0}, {1, 1}, {2, 2}}},
      {"\u22128", "\u22127", {{0, 0}}},
      {"", "7", {}},
      {"7", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberRoll::keptColumns(characters(c.from), characters(c.to)), c.kept) << c.from << " -> " << c.to;
  }
}

}  // namespace
}  // namespace vorbel
