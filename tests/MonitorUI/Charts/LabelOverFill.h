#pragma once
// Whether a chart's small guide label is readable where a coloured fill reaches it: measured on
// a picture, against the fill beside the label in the same rows.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <optional>

namespace vorbel::test_support {

inline double brightness(const QColor& c) { return (c.red() + c.green() + c.blue()) / 3.0; }

inline bool isStronglyColoured(const QColor& c) {
  return c.alpha() > 250 && std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80;
}

// The top-left corner of the strongly coloured pixels left of `maxX`: the top found first, the
// left among the rows `depth` pixels from there (so that colour further down, such as a legend,
// does not count). (-1, -1) when there are none.
inline QPoint colouredTopLeft(const QImage& image, int maxX, int depth) {
  int top = -1;
  for (int y = 0; y < image.height() && top < 0; ++y)
    for (int x = 0; x < maxX && top < 0; ++x)
      if (isStronglyColoured(image.pixelColor(x, y))) top = y;
  if (top < 0) return {-1, -1};
  int left = maxX;
  for (int y = top; y < std::min(top + depth, image.height()); ++y)
    for (int x = 0; x < left; ++x)
      if (isStronglyColoured(image.pixelColor(x, y))) left = x;
  return {left, top};
}

// How much of what a white label of `labelOpacity` adds over the fill its brightest pixel in
// `area` shows, the fill of each row read at column `fillX`: about 1 for a label drawn over the
// fill, only the share the fill lets through for one lying under it.
inline double labelLiftOverFill(const QImage& image, const QRect& area, int fillX, double labelOpacity) {
  double strongest = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const double fill = brightness(image.pixelColor(fillX, y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const double lift = brightness(image.pixelColor(x, y)) - fill;
      strongest = std::max(strongest, lift / (labelOpacity * (255 - fill)));
    }
  }
  return strongest;
}

// A guide label by its text and the rows it covers, in points down from the plot's top.
struct GuideLabel {
  const char* text;
  double fromY, toY;
};

// A full chart's plot in a picture drawn at `scale`: its top left, found from the first strongly
// coloured row, which lies `colourBelowTop` points below the plot's top.
struct PlotInPicture {
  QPoint topLeft;
  double scale = 1;

  static std::optional<PlotInPicture> ofFullChart(const QImage& image, double scale, double colourBelowTop) {
    const QPoint colour = colouredTopLeft(image, image.width() * 6 / 10, int(20 * scale));
    if (colour.y() < 0) return std::nullopt;
    return PlotInPicture{QPoint(colour.x(), colour.y() - int(colourBelowTop * scale)), scale};
  }
  int pixels(double points) const { return int(points * scale); }
  // labelLiftOverFill of a guide label 6 to 40 points from the plot's left edge, in its rows,
  // the fill read 60 points from the plot's left edge.
  double guideLabelLift(const QImage& image, const GuideLabel& label, double labelOpacity) const {
    const QRect area(topLeft + QPoint(pixels(6), pixels(label.fromY)), topLeft + QPoint(pixels(40), pixels(label.toY)));
    return labelLiftOverFill(image, area, topLeft.x() + pixels(60), labelOpacity);
  }
};

}  // namespace vorbel::test_support
