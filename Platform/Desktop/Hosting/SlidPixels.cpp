#include "Platform/Desktop/Hosting/SlidPixels.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorbel {

namespace {

// Rows compared to choose the move: a few across the area find a chart's slide at little cost.
constexpr int kSampleRows = 8;
// Rows whose differing columns are joined into one rectangle: fewer rectangles to send.
constexpr int kBandRows = 16;
// Pixels of a row told apart at once: a changed row is sent in pieces this wide at least.
constexpr int kChunkPixels = 8;

const std::uint32_t* row(const QImage& image, int y) { return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)); }

// How many of `width` pixels of the row at `y` of `after` (from `at`) equal `before`'s row moved by `dx`.
int alikeInRow(const QImage& before, const QImage& after, QPoint at, int y, int dx) {
  const int width = before.width();
  const std::uint32_t* was = row(before, y);
  const std::uint32_t* is = row(after, at.y() + y) + at.x();
  int alike = 0;
  for (int x = std::max(0, dx); x < std::min(width, width + dx); ++x) alike += is[x] == was[x - dx];
  return alike;
}

// The move either way whose sample rows keep the most pixels; 0 when none keeps any. The
// nearest that keeps nearly all is taken at once: a chart slides a step at a time.
int likeliestMove(const QImage& before, const QImage& after, QPoint at, int stepPixels, int mostSteps) {
  const int height = before.height();
  const int nearlyAll = kSampleRows * before.width() * 15 / 16;
  int best = 0, move = 0;
  for (int steps = 1; steps <= mostSteps && best < nearlyAll; ++steps) {
    for (int dx : {-steps * stepPixels, steps * stepPixels}) {
      int alike = 0;
      for (int i = 0; i < kSampleRows; ++i)
        alike += alikeInRow(before, after, at, (2 * i + 1) * height / (2 * kSampleRows), dx);
      if (alike > best) {
        best = alike;
        move = dx;
      }
    }
  }
  return move;
}

// Adds to `region` the runs of `columns` set, `rows` high from `top`, at `at`.
void addRuns(const std::vector<char>& columns, QPoint at, int top, int rows, QRegion& region, long& area) {
  const int width = int(columns.size());
  for (int x = 0; x < width;) {
    if (!columns[x]) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < width && columns[x]) ++x;
    region += QRect(at.x() + start, at.y() + top, x - start, rows);
    area += long(x - start) * rows;
  }
}

// Marks in `columns` where the row `is` differs from the row `was` moved by `dx`, in chunks of
// a few pixels. (A row alike as a whole is rare: a grid's vertical lines differ in every row.)
void markDiffering(const std::uint32_t* is, const std::uint32_t* was, int width, int dx, std::vector<char>& columns) {
  const int from = std::clamp(dx, 0, width), to = std::clamp(width + dx, 0, width);
  // The columns that came into view hold nothing moved.
  std::fill(columns.begin(), columns.begin() + from, 1);
  std::fill(columns.begin() + to, columns.end(), 1);
  const std::uint32_t* moved = was - dx;
  for (int x = from; x < to; x += kChunkPixels) {
    std::uint32_t differs = 0;  // without a branch or a call for each pixel; whole chunks unrolled
    if (x + kChunkPixels <= to) {
      for (int i = 0; i < kChunkPixels; ++i) differs |= is[x + i] ^ moved[x + i];
    } else {
      for (int i = x; i < to; ++i) differs |= is[i] ^ moved[i];
    }
    if (differs) std::fill(columns.begin() + x, columns.begin() + std::min(to, x + kChunkPixels), 1);
  }
}

// The pixels of `after` at `at` that differ from `before` moved by `dx`, band by band, and how
// many the bands hold; none once they hold `fewerThan` or more.
std::optional<std::pair<QRegion, long>> differingAfter(const QImage& before, const QImage& after, QPoint at, int dx,
                                                       long fewerThan) {
  const int width = before.width(), height = before.height();
  std::pair<QRegion, long> differing{QRegion(), 0};
  std::vector<char> columns(std::size_t(width), 0);
  for (int top = 0; top < height; top += kBandRows) {
    const int rows = std::min(kBandRows, height - top);
    std::fill(columns.begin(), columns.end(), 0);
    for (int y = top; y < top + rows; ++y) markDiffering(row(after, at.y() + y) + at.x(), row(before, y), width, dx, columns);
    addRuns(columns, at, top, rows, differing.first, differing.second);
    if (differing.second >= fewerThan) return std::nullopt;
  }
  return differing;
}

}  // namespace

std::optional<SlidPixels> slidPixels(const QImage& before, const QImage& after, QPoint at, int stepPixels,
                                     int mostSteps) {
  const int width = before.width(), height = before.height();
  if (before.format() != after.format() || before.depth() != 32 || stepPixels <= 0 || width <= stepPixels ||
      height < kSampleRows || !after.rect().contains(QRect(at, before.size())))
    return std::nullopt;
  // Moved as the sample rows tell, or unmoved: whichever leaves fewer pixels to send, fewer
  // than half. (A chart filled alike along its width differs from its picture moved by little
  // more than unmoved.)
  std::optional<SlidPixels> slid;
  long fewerThan = (long(width) * height + 1) / 2;
  const int move = likeliestMove(before, after, at, stepPixels, mostSteps);
  for (int dx : move != 0 ? std::vector<int>{move, 0} : std::vector<int>{0}) {
    if (auto differing = differingAfter(before, after, at, dx, fewerThan)) {
      slid = SlidPixels{dx, std::move(differing->first)};
      fewerThan = differing->second;
    }
  }
  return slid;
}

}  // namespace vorbel
