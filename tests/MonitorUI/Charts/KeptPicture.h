#pragma once
// How far a live slide's kept picture, drawn a few columns at a time, is from one drawn whole.
#include "MonitorUI/Charts/LiveSlide.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorbel {

// The largest difference of a channel between the newest picture and the same drawn whole, in
// levels, over the part that may show: from the oldest sample to the view's right edge. Left of
// it the picture keeps what older samples drew there, right of it the room for the samples to
// come. -1 when either picture is missing or their sizes differ.
inline int keptPictureError(const LiveSlideView& slide) {
  const Layer& picture = slide.picture(slide.newest());
  const LayerImage& kept = picture.model().contents;
  const LayerImage whole = slide.newestDrawnWhole();
  if (!kept || !whole || kept->size() != whole->size()) return -1;
  const double scale = picture.model().contentsScale;
  const double left = slide.drawnFrame(slide.newest()).origin.x - slide.step();
  const double width = picture.frame().width() - LiveSlideView::stripRoomSteps * slide.step();  // the view's and a step
  const int from = std::max(0, int(std::floor(left * scale)));
  const int to = std::min(kept->width(), int(std::ceil((left + width) * scale)));
  int worst = 0;
  for (int y = 0; y < kept->height(); ++y)
    for (int x = from; x < to; ++x) {
      const QRgb a = kept->pixel(x, y), b = whole->pixel(x, y);
      worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
    }
  return worst;
}

}  // namespace vorbel
