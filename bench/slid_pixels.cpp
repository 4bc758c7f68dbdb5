// links: desktop
// What telling a repainted chart's slide from its pixels costs at each frame of the detail
// window at five minutes (a plot 764 by 200 device pixels): a chart whose filled curve moved a
// pixel left under still grid lines, and a chart that barely changed (a history just begun: an
// empty plot with its newest column growing), which differs least unmoved.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "Platform/Desktop/Hosting/SlidPixels.h"

namespace {

constexpr int kWidth = 764, kHeight = 200;

// The plot with its grid, and a filled curve `shift` pixels left of where it started over the
// columns from `from` on (the rest empty).
QImage plot(int shift, int from) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0x17, 0x18, 0x1c));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x2a, 0x2b, 0x30));
  for (int x = 0; x < kWidth; x += kWidth / 5) p.drawLine(x, 0, x, kHeight);
  for (int y : {10, 70}) p.drawLine(0, y, kWidth, y);
  QPainterPath curve;
  curve.moveTo(from, kHeight);
  for (int x = from; x <= kWidth; ++x) curve.lineTo(x, 100 - 80 * std::sin((x + shift) / 37.0) * std::cos((x + shift) / 91.0));
  curve.lineTo(kWidth, kHeight);
  QLinearGradient fill(0, 0, 0, kHeight);
  fill.setColorAt(0, QColor(0xe0, 0x50, 0x50));
  fill.setColorAt(1, QColor(0x20, 0x30, 0x40));
  p.fillPath(curve, fill);
  return image;
}

void BM_SlidPixels(benchmark::State& state) {
  const bool slides = state.range(0) != 0;
  const QImage before = slides ? plot(0, 0) : plot(0, kWidth - 30);
  const QImage after = slides ? plot(1, 0) : plot(0, kWidth - 31);
  long sent = 0;
  for (auto _ : state) {
    const std::optional<vorbel::SlidPixels> slid = vorbel::slidPixels(before, after, {0, 0}, 1, 4);
    sent = slid ? slid->area : long(kWidth) * kHeight;
    benchmark::DoNotOptimize(sent);
  }
  state.counters["pixelsSent"] = double(sent);
}
BENCHMARK(BM_SlidPixels)->ArgName("slides")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
