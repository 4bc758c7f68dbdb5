/*
 * Turns a strip, a speed or the app's mark into a QImage for the tray. Views are measured in a
 * ViewGraph and drawn by renderImage under the same trayEnvironment, so both see the same colour
 * scheme. fitStrip() chooses how much of a strip to show, and fittedStripPicture() draws that
 * choice either at its own scale through trayPicture() or scaled to the room through
 * filledTrayPicture(). Sizes go in as points, while images hold device pixels tagged with the
 * pixel ratio. withContrastEdge() and withHighlight() work on finished pictures, taking the ratio
 * off while they paint.
 */
#include "Vorbel/StatusItem/TrayPicture.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Vorbel/Windows/QtColor.h"

namespace vorbel {

EnvironmentValues trayEnvironment(ColorScheme scheme) {
  EnvironmentValues environment;
  environment.colorScheme = scheme;
  return environment;
}

// Builds and lays out a new graph on every call, which is the cost BareStripSize avoids for bare
// strips.
Size trayIdealSize(const View& view, ColorScheme scheme) {
  ViewGraph graph(trayEnvironment(scheme));
  graph.update(view);
  return graph.idealSize();
}

double fittingWidth(const View& view, ColorScheme scheme) { return std::ceil(trayIdealSize(view, scheme).width); }

QImage trayPicture(const View& view, Size size, double pixelRatio, ColorScheme scheme) {
  RenderOptions options;
  options.scale = pixelRatio;
  options.environment = trayEnvironment(scheme);
  options.size = size;
  QImage image = renderImage(view, options);
  // Tells Qt how many pixels make a point: 44 pixels at ratio 2 then count as 22 points.
  image.setDevicePixelRatio(pixelRatio);
  return image;
}

namespace {

// The pixels `points` cover at `pixelRatio`, as the view kit renders them: a room measured in
// whole device pixels (22.4 points at 1.25) gets those pixels, not one more.
int pixelsFor(double points, double pixelRatio) { return std::max(int(std::ceil(points * pixelRatio - 1e-6)), 1); }

}  // namespace

QImage filledTrayPicture(const View& view, Size room, double pixelRatio, ColorScheme scheme) {
  return filledTrayPicture(view, trayIdealSize(view, scheme), room, pixelRatio, scheme);
}

QImage filledTrayPicture(const View& view, Size natural, Size room, double pixelRatio, ColorScheme scheme) {
  RenderOptions options;
  // The fit is folded into the render scale instead of resizing a bitmap. A 30 by 15 view in a 22
  // by 22 room at ratio 2 has a fit of 0.733 and a scale of 1.467; it comes out about 44 by 22
  // pixels and sits 11 pixels down in a 44 by 44 picture.
  options.scale = pixelRatio * bareScale(natural, room);
  options.environment = trayEnvironment(scheme);
  options.size = natural;
  const QImage drawn = renderImage(view, options);
  QImage picture(pixelsFor(room.width, pixelRatio), pixelsFor(room.height, pixelRatio), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  if (!drawn.isNull()) {
    // Whole pixels apart, so the drawn pixels land on the picture's pixels unchanged.
    QPainter(&picture).drawImage(QPoint((picture.width() - drawn.width()) / 2, (picture.height() - drawn.height()) / 2), drawn);
  }
  // Set only after painting, because the centring offset above is in pixels and would otherwise be
  // taken as points.
  picture.setDevicePixelRatio(pixelRatio);
  return picture;
}

namespace {

View stripView(const MenuBarStripModel& strip, bool bare) { return View(MenuBarStripView{strip, true, bare}); }

// Slots without a reading add nothing here; the layout, the other half of the key, stands for
// them.
std::vector<StatText> readingTexts(const MenuBarStripModel& strip) {
  std::vector<StatText> texts;
  for (const StripSlot& slot : strip.slots) {
    if (const StripReading* reading = slot.reading()) texts.push_back(reading->text);
  }
  return texts;
}

}  // namespace

BareStripSize::BareStripSize() = default;
BareStripSize::~BareStripSize() = default;

Size BareStripSize::of(const MenuBarStripModel& bare, ColorScheme scheme) {
  Basis basis{bare.layout(), readingTexts(bare), scheme};
  // Nothing is laid out when the layout, texts and scheme all match; an empty basis_ never
  // matches, so the first call always measures.
  if (basis_ == basis) return size_;
  // A graph keeps the scheme it was built with, so a new scheme needs a new graph, while changed
  // texts reuse the old one.
  if (!graph_ || !basis_ || basis_->scheme != scheme) graph_ = std::make_unique<ViewGraph>(trayEnvironment(scheme));
  graph_->update(stripView(bare, true));
  size_ = graph_->idealSize();
  // Stored after size_, so the key and the size describe the same strip. The scheme test above
  // still needs the old key.
  basis_ = std::move(basis);
  return size_;
}

FittedStrip fitStrip(const MenuBarStripModel& strip, double fullWidth, Size room, ColorScheme scheme) {
  const std::size_t pieces = MenuBarStripView::pieceCount(strip.slots);
  auto widthOfFirst = [&](std::size_t count) {
    // The whole strip's width comes from the caller and is not measured again. This also covers a
    // strip of no pieces, for which make() asks about one.
    if (count >= pieces) return fullWidth;
    return fittingWidth(stripView(TrayStripFit{count, false}.applied(strip), false), scheme);
  };
  // With 3 pieces, a full width of 120 and a room 100 wide, 120 fails; if the first 2 pieces
  // measure 84, the fit is 2 pieces drawn 84 wide.
  const TrayStripFit fit = TrayStripFit::make(pieces, room, widthOfFirst);
  // A bare strip has no width of its own here: its size is measured at drawing time and scaled to
  // the room.
  return {fit, fit.bare ? 0 : widthOfFirst(fit.pieces)};
}

QImage fittedStripPicture(const MenuBarStripModel& strip, const FittedStrip& fitted, Size room, double pixelRatio,
                          ColorScheme scheme, BareStripSize* bareSize) {
  const MenuBarStripModel shown = fitted.fit.applied(strip);
  const View view = stripView(shown, fitted.fit.bare);
  if (!fitted.fit.bare) return trayPicture(view, Size{fitted.width, room.height}, pixelRatio, scheme);
  const Size natural = bareSize ? bareSize->of(shown, scheme) : trayIdealSize(view, scheme);
  return filledTrayPicture(view, natural, room, pixelRatio, scheme);
}

QImage appMarkPicture(Size size, double pixelRatio) {
  QImage image(pixelsFor(size.width, pixelRatio), pixelsFor(size.height, pixelRatio), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(pixelRatio);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Three bars rising from calm to hot, as in the app's icon, filling the middle of the square.
  const double side = std::min(size.width, size.height);
  const double left = (size.width - side) / 2, top = (size.height - side) / 2;
  // Three bars and two gaps take 3 * 0.22 + 2 * 0.11 = 0.88 of the side, leaving 0.06 free left
  // and right. The tallest bar reaches from 0.88 up to 0.14, so all stay inside the square.
  const double bar = side * 0.22, gap = side * 0.11, base = top + side * 0.88;
  const struct {
    double height;
    QColor color;
  } bars[] = {{0.34, QColor(0x34, 0xc7, 0x7b)}, {0.52, QColor(0xf5, 0xb9, 0x3e)}, {0.74, QColor(0xf0, 0x57, 0x4a)}};
  double x = left + (side - 3 * bar - 2 * gap) / 2;
  for (const auto& b : bars) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, base - side * b.height, bar, side * b.height), bar * 0.25, bar * 0.25);
    painter.fillPath(path, b.color);
    x += bar + gap;
  }
  return image;
}

QImage withContrastEdge(const QImage& picture) {
  // Pixel for pixel: the ratio goes back on at the end.
  const double ratio = picture.devicePixelRatio();
  QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  source.setDevicePixelRatio(1);
  // About one point, in whole pixels and at least one: ratio 1.25 gives 1, ratios 1.5 and 2 give
  // 2.
  const int radius = std::max(1, int(std::lround(ratio)));
  const int width = source.width();
  const int height = source.height();
  // How far the disc of the radius reaches sideways in each of its rows.
  std::vector<int> reach(std::size_t(2 * radius + 1), 0);
  // For radius 2 the rows from -2 to 2 reach 0, 1, 2, 1 and 0 pixels to each side.
  for (int dy = -radius; dy <= radius; ++dy) {
    int& across = reach[std::size_t(dy + radius)];
    while ((across + 1) * (across + 1) + dy * dy <= radius * radius) ++across;
  }
  QImage edged(source.size(), QImage::Format_ARGB32_Premultiplied);
  edged.fill(Qt::transparent);
  // Each pixel of the edge is black, as opaque as the most opaque drawn pixel within the radius.
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<QRgb*>(edged.scanLine(y));
    for (int x = 0; x < width; ++x) {
      int alpha = 0;
      // The rows are clamped to the picture, and the search ends once a row has found full
      // opacity, which nothing can exceed. It reads source and writes edged, so the edge never
      // grows from itself.
      for (int sy = std::max(0, y - radius); sy <= std::min(height - 1, y + radius) && alpha < 255; ++sy) {
        const int across = reach[std::size_t(sy - y + radius)];
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        for (int sx = std::max(0, x - across); sx <= std::min(width - 1, x + across); ++sx) {
          alpha = std::max(alpha, qAlpha(in[sx]));
        }
      }
      // Black has no colour to multiply by alpha, so this value is already valid in the
      // premultiplied format.
      out[x] = qRgba(0, 0, 0, alpha);
    }
  }
  // Drawn last, so the black shows only around the figures and through their translucent pixels.
  QPainter(&edged).drawImage(0, 0, source);
  edged.setDevicePixelRatio(ratio);
  return edged;
}

Rect highlightFrame(Size size) {
  constexpr double kTallest = 22;
  // A picture 30 points tall gets a frame 22 tall starting at 4; one 16 tall is covered whole.
  const double height = std::min(size.height, kTallest);
  return {{0, (size.height - height) / 2}, {size.width, height}};
}

QImage withHighlight(const QImage& picture, ColorScheme scheme) {
  constexpr double kRadius = 5;
  // Pixel for pixel, as withContrastEdge: the ratio goes back on at the end.
  const double ratio = picture.devicePixelRatio();
  QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  source.setDevicePixelRatio(1);
  QImage backed(source.size(), QImage::Format_ARGB32_Premultiplied);
  backed.fill(Qt::transparent);
  {
    // The inner block ends this painter before the ratio is set and the image is returned.
    QPainter painter(&backed);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame's height limit is in points, so the pixel size is divided by the ratio first and
    // the result multiplied back: 60 pixels at ratio 2 give a frame from pixel 8, 44 pixels tall.
    const Rect frame = highlightFrame({source.width() / ratio, source.height() / ratio});
    QPainterPath path;
    path.addRoundedRect(QRectF(frame.minX() * ratio, frame.minY() * ratio, frame.width() * ratio, frame.height() * ratio),
                        kRadius * ratio, kRadius * ratio);
    painter.fillPath(path, toQColor(Theme::colors(scheme).menuBarHighlight));
    painter.drawImage(0, 0, source);
  }
  backed.setDevicePixelRatio(ratio);
  return backed;
}

QImage speedTrayPicture(const std::string& title, const std::string& figure, Size room, double pixelRatio,
                        ColorScheme scheme) {
  const Color ink = Theme::colors(scheme).text1;
  const View line = Text(title).font(MenuBarStripView::figureFont()).foregroundColor(ink).lineLimit(1).fixedSize();
  // The line is measured unwrapped at its fixed size, so a title too wide for the room falls
  // through to the figure instead of being cut.
  if (room.width > room.height && fittingWidth(line, scheme) <= room.width) {
    return trayPicture(line.frame(FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity}), room, pixelRatio, scheme);
  }
  // The hidden digits hold the width, so "7" and "340" are drawn at the same scale and the figure
  // does not jump in size as the speed changes. A figure wider than "999" widens the stack and may
  // be drawn smaller.
  const View alone = ZStack({Text("999").hidden(), Text(figure)})
                         .font(MenuBarStripView::figureFont())
                         .foregroundStyle(ink)
                         .lineLimit(1)
                         .fixedSize();
  return filledTrayPicture(alone, room, pixelRatio, scheme);
}

}  // namespace vorbel
