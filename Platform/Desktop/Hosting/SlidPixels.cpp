#include "Platform/Desktop/Hosting/SlidPixels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorbel {

namespace {

// Rows compared to choose the move: a few across the area find a chart's slide at little cost.
constexpr int kSampleRows = 8;
// Rows whose differing columns are joined into one rectangle: fewer rectangles to send.
constexpr int kBandRows = 16;
// Pixels of a row told apart at once: a changed row is sent in pieces this wide at least.
constexpr int kChunkPixels = 8;
// Pixels of a row compared as a whole before chunk by chunk (whole chunks): a chart that changed
// little between frames is alike over most of each row, which memcmp passes over far faster.
constexpr int kStretchPixels = 8 * kChunkPixels;

const std::uint32_t* row(const QImage& image, int y) { return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)); }

// Whether the pixels of `is` and `was` from `x` to `end` are alike.
bool alikeStretch(const std::uint32_t* is, const std::uint32_t* was, int x, int end) {
  return std::memcmp(is + x, was + x, std::size_t(end - x) * sizeof(std::uint32_t)) == 0;
}

// How many of `width` pixels of the row at `y` of `after` (from `at`) equal `before`'s row moved by `dx`.
int alikeInRow(const QImage& before, const QImage& after, QPoint at, int y, int dx) {
  const int width = before.width(), from = std::max(0, dx), to = std::min(width, width + dx);
  const std::uint32_t* moved = row(before, y) - dx;
  const std::uint32_t* is = row(after, at.y() + y) + at.x();
  int alike = 0;
  for (int stretch = from; stretch < to; stretch += kStretchPixels) {
    const int end = std::min(to, stretch + kStretchPixels);
    if (alikeStretch(is, moved, stretch, end)) {
      alike += end - stretch;
      continue;
    }
    for (int x = stretch; x < end; ++x) alike += is[x] == moved[x];
  }
  return alike;
}

// How many pixels of the sample rows equal `before`'s moved by `dx`.
int alikeInSampleRows(const QImage& before, const QImage& after, QPoint at, int dx) {
  const int height = before.height();
  int alike = 0;
  for (int i = 0; i < kSampleRows; ++i) alike += alikeInRow(before, after, at, (2 * i + 1) * height / (2 * kSampleRows), dx);
  return alike;
}

struct Move {
  int dx = 0;      // 0 when no move keeps any sampled pixel
  int alike = 0;   // the sampled pixels it keeps
};

// The move either way whose sample rows keep the most pixels. The nearest that keeps nearly all
// is taken at once: a chart slides a step at a time.
Move likeliestMove(const QImage& before, const QImage& after, QPoint at, int stepPixels, int mostSteps) {
  const int nearlyAll = kSampleRows * before.width() * 15 / 16;
  Move best;
  for (int steps = 1; steps <= mostSteps && best.alike < nearlyAll; ++steps) {
    for (int dx : {-steps * stepPixels, steps * stepPixels}) {
      const int alike = alikeInSampleRows(before, after, at, dx);
      if (alike > best.alike) best = {dx, alike};
    }
  }
  return best;
}

// Where the next column from `x` that is `set` lies; the width when none.
int nextColumn(const std::vector<char>& columns, int x, char set) {
  const void* found = std::memchr(columns.data() + x, set, columns.size() - std::size_t(x));
  return found ? int(static_cast<const char*>(found) - columns.data()) : int(columns.size());
}

// Adds to `region` the runs of `columns` set, `rows` high from `top`, at `at`.
void addRuns(const std::vector<char>& columns, QPoint at, int top, int rows, QRegion& region, long& area) {
  const int width = int(columns.size());
  for (int start = nextColumn(columns, 0, 1); start < width; start = nextColumn(columns, start, 1)) {
    const int end = nextColumn(columns, start, 0);
    region += QRect(at.x() + start, at.y() + top, end - start, rows);
    area += long(end - start) * rows;
    start = end;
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
  for (int stretch = from; stretch < to; stretch += kStretchPixels) {
    const int end = std::min(to, stretch + kStretchPixels);
    if (alikeStretch(is, moved, stretch, end)) continue;
    for (int x = stretch; x < end; x += kChunkPixels) {
      std::uint32_t differs = 0;  // without a branch or a call for each pixel; whole chunks unrolled
      if (x + kChunkPixels <= end) {
        for (int i = 0; i < kChunkPixels; ++i) differs |= is[x + i] ^ moved[x + i];
      } else {
        for (int i = x; i < end; ++i) differs |= is[i] ^ moved[i];
      }
      if (differs) std::fill(columns.begin() + x, columns.begin() + std::min(end, x + kChunkPixels), 1);
    }
  }
}

// `before` moved by `dx` and the pixels of `after` at `at` that differ from it, told band by
// band; none once the bands hold `fewerThan` pixels or more.
std::optional<SlidPixels> slidBy(const QImage& before, const QImage& after, QPoint at, int dx, long fewerThan) {
  const int width = before.width(), height = before.height();
  SlidPixels slid{dx, QRegion(), 0};
  std::vector<char> columns(std::size_t(width), 0);
  for (int top = 0; top < height; top += kBandRows) {
    const int rows = std::min(kBandRows, height - top);
    std::fill(columns.begin(), columns.end(), 0);
    for (int y = top; y < top + rows; ++y) markDiffering(row(after, at.y() + y) + at.x(), row(before, y), width, dx, columns);
    addRuns(columns, at, top, rows, slid.differing, slid.area);
    if (slid.area >= fewerThan) return std::nullopt;
  }
  return slid;
}

// Pixels that may be sent again, equal as they are, to spare a rectangle: each one sent is a
// paint call of its own, a copy set up and an image request to the display server, which
// outweigh a few hundred pixels more in one of them.
constexpr long kRectanglePixels = 256;
// Past this many rectangles they are left apart: joining them would cost more than it spares.
constexpr std::size_t kMostJoined = 96;

long pixelsIn(const QRect& r) { return long(r.width()) * r.height(); }

// A rectangle as its edges (right and bottom past its last pixel), joined without calls into Qt.
struct Box {
  int left, top, right, bottom;
  long pixels;  // of the rectangles it joins
  long area() const { return long(right - left) * (bottom - top); }
  bool meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  Box joined(const Box& o) const {
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom), pixels + o.pixels};
  }
};

// `slid` with the rectangles of what differs joined where their bounding rectangle holds at most
// kRectanglePixels more than they do for each rectangle spared (and where they overlap): the pieces
// of a chart's newest columns, cut into bands of rows, go as one. The move plus what it holds
// still makes the new picture exactly: it only holds more pixels alike.
SlidPixels joinedNearby(SlidPixels slid) {
  std::vector<Box> boxes;
  for (const QRect& r : slid.differing) boxes.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), pixelsIn(r)});
  if (boxes.size() < 2 || boxes.size() > kMostJoined) return slid;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size();) {
      const Box both = boxes[i].joined(boxes[j]);
      if (both.area() > both.pixels + kRectanglePixels && !boxes[i].meets(boxes[j])) {
        ++j;
        continue;
      }
      boxes[i] = both;
      boxes.erase(boxes.begin() + std::ptrdiff_t(j));
      j = i + 1;  // the larger box may reach those passed over
    }
  }
  slid.differing = QRegion();
  slid.area = 0;
  for (const Box& b : boxes) slid.differing += QRect(b.left, b.top, b.right - b.left, b.bottom - b.top);
  for (const QRect& r : slid.differing) slid.area += pixelsIn(r);
  return slid;
}

}  // namespace

std::optional<SlidPixels> slidPixels(const QImage& before, const QImage& after, QPoint at, int stepPixels,
                                     int mostSteps) {
  const int width = before.width(), height = before.height();
  if (before.format() != after.format() || before.depth() != 32 || stepPixels <= 0 || width <= stepPixels ||
      height < kSampleRows || !after.rect().contains(QRect(at, before.size())))
    return std::nullopt;
  // Moved as the sample rows tell, or unmoved: whichever leaves fewer pixels to send, fewer
  // than half; the move on a tie. (A chart filled alike along its width differs from its picture
  // moved by little more than unmoved.) The one the sample rows favour is counted first: the
  // other's count then stops as soon as it reaches that one's.
  const long half = (long(width) * height + 1) / 2;
  const Move move = likeliestMove(before, after, at, stepPixels, mostSteps);
  std::optional<SlidPixels> chosen;
  if (move.dx == 0) {
    chosen = slidBy(before, after, at, 0, half);
  } else if (move.alike >= alikeInSampleRows(before, after, at, 0)) {
    std::optional<SlidPixels> moved = slidBy(before, after, at, move.dx, half);
    std::optional<SlidPixels> unmoved = slidBy(before, after, at, 0, moved ? moved->area : half);
    chosen = unmoved ? unmoved : moved;
  } else {
    std::optional<SlidPixels> unmoved = slidBy(before, after, at, 0, half);
    std::optional<SlidPixels> moved = slidBy(before, after, at, move.dx, unmoved ? unmoved->area + 1 : half);
    chosen = moved ? moved : unmoved;
  }
  if (!chosen) return std::nullopt;
  return joinedNearby(std::move(*chosen));
}

}  // namespace vorbel
