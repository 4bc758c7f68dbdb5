// An image kept over one buffer: at every size asked, the image has that size with rows packed,
// and it moves to new memory only when asked for more pixels than it ever held.
#include "Platform/Desktop/Hosting/KeptImage.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

TEST(KeptImage, IsTheSizeAskedAndKeepsItsMemoryUntilItMustGrow) {
  struct Ask {
    QSize size;
    bool sameMemory;  // as the ask before
  };
  KeptImage kept;
  const Ask asks[] = {{{120, 40}, true},  {{200, 40}, true}, {{40, 200}, true},
                      {{201, 40}, false}, {{64, 16}, true},  {{64, 16}, true}};
  const uchar* before = kept.at({200, 40}, QImage::Format_ARGB32_Premultiplied).constBits();
  for (const Ask& ask : asks) {
    SCOPED_TRACE(std::to_string(ask.size.width()) + "x" + std::to_string(ask.size.height()));
    QImage& image = kept.at(ask.size, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.size(), ask.size);
    EXPECT_EQ(image.bytesPerLine(), ask.size.width() * 4) << "rows packed for the size asked";
    EXPECT_EQ(image.constBits() == before, ask.sameMemory);
    // Every pixel of it can be written and read back.
    image.fill(0xff102030);
    EXPECT_EQ(image.pixel(ask.size.width() - 1, ask.size.height() - 1), 0xff102030u);
    before = image.constBits();
  }
}

}  // namespace
}  // namespace vorbel
