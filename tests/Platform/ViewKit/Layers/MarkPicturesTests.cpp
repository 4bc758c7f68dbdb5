// Marks drawn through their kept pictures show the pixels of the same marks filled and stroked,
// wherever they land within a pixel, at any scale, band by band; a picture is never shown for a
// mark that looks or lies otherwise.
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Layers/MarkPictures.h"
#include "tests/Support/NoisyPixels.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorbel {
namespace {

struct MarkCase {
  std::string name;
  Point centre;
  double radius = 4.5;
  double lineWidth = 0;  // 0: a fill
  Color color = Color::sRGB(0.9, 0.4, 0.1);
  double scale = 1;
  Point shift;               // the context's translation
  // The context's own clip: none, a rectangle well around the mark, or a disc whose edge runs
  // across it.
  enum class Clip { none, around, across } clip = Clip::none;
  std::vector<QRect> bands;  // device rows a window repaints the mark in; none: unclipped
};

Path discPath(Point centre, double r) {
  Path path;
  path.addEllipse({{centre.x - r, centre.y - r}, {2 * r, 2 * r}});
  return path;
}

// `c` drawn on `under` in each of its bands (or once, unclipped), through fillMark/strokeMark
// or through fill/stroke.
QImage drawnMark(const QImage& under, const MarkCase& c, bool asMark) {
  QImage image = under;
  std::vector<std::optional<QRect>> passes(c.bands.begin(), c.bands.end());
  if (passes.empty()) passes.push_back(std::nullopt);
  for (const std::optional<QRect>& band : passes) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (band) p.setClipRect(*band);
    p.scale(c.scale, c.scale);
    GraphicsContext cx(p, EnvironmentValues{});
    cx.translateBy(c.shift.x, c.shift.y);
    if (c.clip == MarkCase::Clip::around) {
      Path around;
      around.addRect({{c.centre.x - 40, c.centre.y - 40}, {80, 80}});
      cx.clip(around);
    }
    if (c.clip == MarkCase::Clip::across) cx.clip(discPath({c.centre.x + 20, c.centre.y}, 20.3));
    const Path disc = discPath(c.centre, c.radius);
    if (c.lineWidth > 0) {
      asMark ? cx.strokeMark(disc, c.color, c.lineWidth) : cx.stroke(disc, c.color, c.lineWidth);
    } else {
      asMark ? cx.fillMark(disc, c.color) : cx.fill(disc, c.color);
    }
  }
  return image;
}

TEST(MarkPictures, ShowThePixelsOfTheMarkPainted) {
  const Color faint = Color::sRGB(1, 1, 1).withOpacity(0.18);
  const std::vector<QRect> cutting{{0, 0, 120, 37}, {0, 37, 120, 30}, {0, 67, 120, 60}};
  const MarkCase cases[] = {
      {"disc", {30, 30}},
      {"disc off the pixel grid", {30.3, 29.71}},
      {"halo, faint", {30.5, 30.25}, 9, 0, faint},
      {"ring", {30.5, 30.5}, 4.5, 2, Color::sRGB(0.1, 0.1, 0.12)},
      {"ring off the pixel grid", {31.17, 30.6}, 4.5, 2, Color::sRGB(0.2, 0.7, 0.3).withOpacity(0.8)},
      {"disc at scale 2", {30.3, 29.71}, 4.5, 0, Color::sRGB(0.9, 0.4, 0.1), 2},
      {"ring at scale 1.5", {30.3, 29.71}, 4.5, 2, Color::sRGB(0.9, 0.4, 0.1), 1.5},
      {"disc cut by bands", {30.3, 36.4}, 9, 0, faint, 1, {}, MarkCase::Clip::none, cutting},
      {"ring cut by bands at scale 2", {30.3, 33.4}, 4.5, 2, Color::sRGB(0.9, 0.4, 0.1), 2, {}, MarkCase::Clip::none, cutting},
      {"disc in a translated, clipped context", {20.25, 18.5}, 4.5, 0, Color::sRGB(0.3, 0.5, 0.9), 2, {7.3, 5.6}, MarkCase::Clip::around},
      {"ring in a translated, clipped context, in bands", {20.25, 18.5}, 4.5, 2, Color::sRGB(0.3, 0.5, 0.9), 1,
       {7.3, 5.6}, MarkCase::Clip::around, cutting},
  };
  for (const bool opaque : {true, false}) {
    QImage under = testing::noisyBackdrop({120, 120}, 7);
    if (opaque) under = under.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const MarkCase& c : cases) {
      MarkPictures::forThread().clear();
      const QImage painted = drawnMark(under, c, false);
      const std::size_t reusedBefore = MarkPictures::forThread().counts().reused;
      // Met once it is painted; met again its picture is made; then the picture is copied.
      for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(testing::samePixels(drawnMark(under, c, true), painted))
            << c.name << (opaque ? " over opaque pixels" : " over translucent pixels") << ", frame " << frame;
      EXPECT_GT(MarkPictures::forThread().counts().reused, reusedBefore) << c.name << ": no picture was copied";
    }
  }
}

// A picture kept for one mark is not shown for another in its place: one of another colour,
// size or line width, at another scale or fraction of a pixel, or in a context whose clip cuts
// across it (there the mark is painted). Moved by whole pixels, it is shown where it lies now.
TEST(MarkPictures, AreNotShownForAMarkThatLooksOrLiesOtherwise) {
  const MarkCase kept{"kept", {30.3, 29.71}, 4.5, 0, Color::sRGB(0.9, 0.4, 0.1)};
  const auto changed = [&kept](std::string name, auto change) {
    MarkCase c = kept;
    c.name = std::move(name);
    change(c);
    return c;
  };
  const MarkCase others[] = {
      changed("colour", [](MarkCase& c) { c.color = Color::sRGB(0.2, 0.8, 0.3); }),
      changed("opacity", [](MarkCase& c) { c.color = c.color.withOpacity(0.5); }),
      changed("radius", [](MarkCase& c) { c.radius = 5; }),
      changed("stroked", [](MarkCase& c) { c.lineWidth = 2; }),
      changed("scale", [](MarkCase& c) { c.scale = 2; }),
      changed("fraction of a pixel", [](MarkCase& c) { c.shift = {0.25, 0}; }),
      changed("whole pixels along", [](MarkCase& c) { c.shift = {3, -2}; }),
      changed("clip across it", [](MarkCase& c) { c.clip = MarkCase::Clip::across; }),
  };
  QImage under = testing::noisyBackdrop({120, 120}, 11);
  for (const MarkCase& other : others) {
    MarkPictures::forThread().clear();
    for (int frame = 0; frame < 2; ++frame) drawnMark(under, kept, true);
    EXPECT_TRUE(testing::samePixels(drawnMark(under, other, true), drawnMark(under, other, false))) << other.name;
  }
}

}  // namespace
}  // namespace vorbel
