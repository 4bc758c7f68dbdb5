// Texts blended from kept tables show the pixels Qt draws, at any place within a pixel, at any
// scale, band by band; tables are never used for a text that looks or lies otherwise, nor over
// pixels Qt would blend another way.
#include "Platform/ViewKit/Internal/KeptTextBlends.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "tests/Support/NoisyPixels.h"

#include <QColorSpace>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {
namespace {

struct LabelCase {
  std::string name;
  std::string text = "50%";
  QColor color = QColor(255, 255, 255, 115);
  double scale = 1;
  Point at{6, 20.5};
  std::vector<QRect> bands;  // device rows repainted one after another; none: unclipped
  bool roundClip = false;    // clipped by a disc across the text
  bool linear = false;       // on an image of linear light, which Qt blends without gamma
};

TextLayout labelLayout(const std::string& text) {
  const TextStyle style{Font::system(11, FontWeight::medium).monospacedDigit()};
  return layoutText(text, style, TextOptions{.lineLimit = 1}, ProposedSize::unspecified());
}

// `c` drawn on `under` in each of its bands: from kept tables where they serve, else by Qt.
QImage drawnLabel(const QImage& under, const LabelCase& c, bool fromTables) {
  const TextLayout layout = labelLayout(c.text);
  const Rect frame{c.at, layout.size};
  const Rect ink = textInk(layout).value_or(Rect{{}, layout.size}).offsetBy(frame.minX(), frame.minY());
  QImage image = under;
  if (c.linear) image.setColorSpace(QColorSpace::SRgbLinear);
  std::vector<std::optional<QRect>> passes(c.bands.begin(), c.bands.end());
  if (passes.empty()) passes.push_back(std::nullopt);
  for (const std::optional<QRect>& band : passes) {
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (band) p.setClipRect(*band);
    p.scale(c.scale, c.scale);
    if (c.roundClip) {
      QPainterPath round;
      round.addEllipse(QRectF(std::floor(frame.minX()) + 2, std::floor(frame.minY()), 12, 12));  // bounds on whole pixels
      p.setClipPath(round, Qt::IntersectClip);
    }
    if (!fromTables || !KeptTextBlends::forThread().draw(p, layout, frame, ink, c.color))
      drawText(p, layout, frame, TextAlignment::leading, QBrush(c.color));
  }
  return image;
}

QImage opaqueBackdrop(unsigned seed) {
  return testing::noisyBackdrop({120, 80}, seed)
      .convertToFormat(QImage::Format_RGB32)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

constexpr int kFrames = 6;  // past the sightings after which tables are read

TEST(KeptTextBlends, ShowThePixelsQtDraws) {
  const std::vector<QRect> cutting{{0, 0, 120, 24}, {0, 24, 120, 7}, {0, 31, 120, 49}};
  const LabelCase cases[] = {
      {"faint label"},
      {"off the pixel grid", "100%", QColor(255, 255, 255, 115), 1, {6.3, 20.71}},
      {"opaque colour", "50%", QColor(40, 200, 90)},
      {"translucent colour at scale 2", "100%", QColor(220, 120, 40, 170), 2, {6.25, 10.5}},
      {"at scale 1.5", "50%", QColor(255, 255, 255, 115), 1.5, {6.3, 12.7}},
      {"cut by bands", "100%", QColor(255, 255, 255, 115), 1, {6, 20.5}, cutting},
      {"cut by bands at scale 2", "50%", QColor(255, 255, 255, 115), 2, {6.3, 8.2}, cutting},
  };
  for (const LabelCase& c : cases) {
    KeptTextBlends::forThread().clear();
    const std::size_t before = KeptTextBlends::forThread().counts().looked;
    for (int frame = 0; frame < kFrames; ++frame) {
      const QImage under = opaqueBackdrop(unsigned(frame + 1));
      EXPECT_TRUE(testing::samePixels(drawnLabel(under, c, true), drawnLabel(under, c, false)))
          << c.name << ", frame " << frame;
    }
    EXPECT_GT(KeptTextBlends::forThread().counts().looked, before) << c.name << ": no table was used";
  }
}

// Tables kept for one label are not used for another in its place: other words, colour, scale
// or fraction of a pixel. Over translucent pixels, through a path's edge or on an image of
// linear light, Qt draws.
TEST(KeptTextBlends, AreNotUsedForATextThatLooksOrLiesOtherwise) {
  const LabelCase kept{"kept", "60%"};
  const auto changed = [&kept](std::string name, auto change) {
    LabelCase c = kept;
    c.name = std::move(name);
    change(c);
    return c;
  };
  const LabelCase others[] = {
      changed("words of the same ink", [](LabelCase& c) { c.text = "90%"; }),
      changed("colour", [](LabelCase& c) { c.color = QColor(255, 255, 255, 140); }),
      changed("scale", [](LabelCase& c) { c.scale = 2; }),
      changed("a third of a pixel along", [](LabelCase& c) { c.at.x += 0.3; }),
      changed("whole pixels along", [](LabelCase& c) { c.at = {c.at.x + 3, c.at.y + 7}; }),
      changed("round clip", [](LabelCase& c) { c.roundClip = true; }),
      changed("linear light", [](LabelCase& c) { c.linear = true; }),
  };
  for (const LabelCase& other : others) {
    KeptTextBlends::forThread().clear();
    for (int frame = 0; frame < kFrames; ++frame) drawnLabel(opaqueBackdrop(7), kept, true);
    for (int frame = 0; frame < kFrames; ++frame) {
      const QImage under = opaqueBackdrop(unsigned(frame + 11));
      EXPECT_TRUE(testing::samePixels(drawnLabel(under, other, true), drawnLabel(under, other, false))) << other.name;
    }
  }
  KeptTextBlends::forThread().clear();
  for (int frame = 0; frame < kFrames; ++frame) drawnLabel(opaqueBackdrop(7), kept, true);
  const QImage translucent = testing::noisyBackdrop({120, 80}, 5);
  const std::size_t before = KeptTextBlends::forThread().counts().looked;
  EXPECT_TRUE(testing::samePixels(drawnLabel(translucent, kept, true), drawnLabel(translucent, kept, false)));
  EXPECT_EQ(KeptTextBlends::forThread().counts().looked, before) << "tables used over translucent pixels";
}

// A closed window's labels leave no tables behind: they hold up to a few hundred KiB each, and
// the next window reads its own.
TEST(KeptTextBlends, AreLetGoWithTheDrawingStores) {
  const LabelCase label{"kept"};
  KeptTextBlends::forThread().clear();
  for (int frame = 0; frame < kFrames; ++frame) drawnLabel(opaqueBackdrop(3), label, true);
  const std::size_t read = KeptTextBlends::forThread().counts().read;
  releaseDrawingStores();
  const std::size_t looked = KeptTextBlends::forThread().counts().looked;
  drawnLabel(opaqueBackdrop(4), label, true);
  EXPECT_EQ(KeptTextBlends::forThread().counts().looked, looked) << "tables kept after the stores were let go";
  for (int frame = 0; frame < kFrames; ++frame) drawnLabel(opaqueBackdrop(5), label, true);
  EXPECT_EQ(KeptTextBlends::forThread().counts().read, read + 1) << "tables not read again";
}

}  // namespace
}  // namespace vorbel
