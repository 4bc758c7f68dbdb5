// A key is pictured when met again at a later frame; a table of fixed size keeps the keys its
// hash lands a few slots from, pushing out the one met longest ago.
#include "Platform/ViewKit/Layers/FrameSightings.h"

#include <gtest/gtest.h>

#include <string>

namespace vorbel {
namespace {

struct AllAlike {  // every key lands on one slot: only the ways tell them apart
  std::size_t operator()(int) const { return 7; }
};

TEST(FrameSightings, AKeyMetAgainAtALaterFrameIsToBePictured) {
  FrameSightings<int, AllAlike, 16, 4> sightings;
  struct Step {
    int key;
    double time;
    bool metBefore;
    std::string why;
  };
  const Step steps[] = {
      {1, 1, false, "met first"},
      {1, 1, false, "met again in the same frame, painted in another band"},
      {2, 1, false, "another key"},
      {1, 2, true, "met at a later frame"},
      {1, 3, false, "pictured, and forgotten"},
      {3, 3, false, "a third"},
      {4, 4, false, "a fourth"},
      {5, 5, false, "a fifth: the ways are full, the one met longest ago (2) makes room"},
      {1, 6, true, "kept"},
      {2, 6, false, "pushed out: met anew"},
      {4, 7, true, "kept"},
  };
  for (const Step& s : steps) EXPECT_EQ(sightings.metBefore(s.key, s.time), s.metBefore) << s.why;
  sightings.clear();
  EXPECT_FALSE(sightings.metBefore(5, 8)) << "forgotten when cleared";
}

}  // namespace
}  // namespace vorbel
