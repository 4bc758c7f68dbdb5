#include "Platform/ViewKit/Layers/BlurredPictures.h"

#include "Platform/ViewKit/Layers/GaussianBlur.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cmath>

namespace vorbel {
namespace {

QImage premultiplied(const QImage& picture) {
  return picture.format() == QImage::Format_ARGB32_Premultiplied
             ? picture
             : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Of the pixels line by line: the padding after a line's last pixel (of a coverage, a byte a
// pixel) shows nothing and is never set.
std::size_t pixelHash(const QImage& image) {
  const std::size_t lineBytes = (std::size_t(image.width()) * std::size_t(image.depth()) + 7) / 8;
  std::size_t hash = qHashMulti(0, image.width(), image.height(), int(image.format()));
  for (int y = 0; y < image.height(); ++y) hash = qHashBits(image.constScanLine(y), lineBytes, hash);
  return hash;
}

std::size_t bytesOf(const QImage& image) { return std::size_t(image.sizeInBytes()); }

int premultipliedChannel(int channel, int alpha) { return (channel * alpha + 127) / 255; }

// Each alpha's pixel of `colour` (not premultiplied).
std::array<QRgb, 256> pixelsOf(QRgb colour) {
  std::array<QRgb, 256> atAlpha;
  for (int alpha = 0; alpha < 256; ++alpha)
    atAlpha[std::size_t(alpha)] = qRgba(premultipliedChannel(qRed(colour), alpha), premultipliedChannel(qGreen(colour), alpha),
                                        premultipliedChannel(qBlue(colour), alpha), alpha);
  return atAlpha;
}

// Calls `each` with every line of `from` and the same line of `to`, and the width, as lines of
// `From` and `To` pixels.
template <class From = QRgb, class To = QRgb, class EachLine>
void forEachLine(const QImage& from, QImage* to, EachLine each) {
  const int width = from.width(), height = from.height();
  for (int y = 0; y < height; ++y)
    each(reinterpret_cast<const From*>(from.constScanLine(y)), to ? reinterpret_cast<To*>(to->scanLine(y)) : nullptr,
         width);
}

// The colour (not premultiplied) of a picture painted in one colour, its antialiased edges
// included: every pixel is that colour at its own coverage, give or take the rounding of
// premultiplying. None for any other picture, and for a clear one.
std::optional<QRgb> oneColour(const QImage& picture) {
  QRgb opaquest = 0;
  forEachLine(picture, nullptr, [&](const QRgb* line, QRgb*, int width) {
    for (int x = 0; x < width; ++x)
      if (qAlpha(line[x]) > qAlpha(opaquest)) opaquest = line[x];
  });
  if (qAlpha(opaquest) == 0) return std::nullopt;
  const QRgb colour = qUnpremultiply(opaquest);
  const std::array<QRgb, 256> atAlpha = pixelsOf(colour);
  const auto near = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  bool one = true;
  forEachLine(picture, nullptr, [&](const QRgb* line, QRgb*, int width) {
    for (int x = 0; x < width && one; ++x) {
      const QRgb pixel = line[x], expected = atAlpha[qAlpha(pixel)];
      if (pixel == expected) continue;  // clear, or exactly the colour
      one = near(qRed(pixel), qRed(expected)) && near(qGreen(pixel), qGreen(expected)) &&
            near(qBlue(pixel), qBlue(expected));
    }
  });
  return one ? std::optional(colour) : std::nullopt;
}

// Placed and scaled as `like`.
void placedAs(QImage& picture, const QImage& like) {
  picture.setOffset(like.offset());
  picture.setDevicePixelRatio(like.devicePixelRatio());
}

// The picture's coverage: each pixel's alpha, a byte a pixel (blurred and kept at many radii,
// a quarter of the picture's memory).
QImage coverageOf(const QImage& picture) {
  QImage coverage(picture.size(), QImage::Format_Alpha8);
  placedAs(coverage, picture);
  forEachLine<QRgb, uchar>(picture, &coverage, [](const QRgb* from, uchar* to, int width) {
    for (int x = 0; x < width; ++x) to[x] = uchar(qAlpha(from[x]));
  });
  return coverage;
}

// A blurred coverage in `colour` (not premultiplied).
QImage coloured(const QImage& coverage, QRgb colour) {
  const std::array<QRgb, 256> atAlpha = pixelsOf(colour);
  QImage picture(coverage.size(), QImage::Format_ARGB32_Premultiplied);
  placedAs(picture, coverage);
  forEachLine<uchar, QRgb>(coverage, &picture, [&](const uchar* from, QRgb* to, int width) {
    for (int x = 0; x < width; ++x) to[x] = atAlpha[from[x]];
  });
  return picture;
}

std::size_t analysisBytes(const BlurredPictures::Analysis& found) {
  return bytesOf(found.picture) + (found.colour ? bytesOf(found.blurredFrom) : 0);
}

}  // namespace

BlurredPictures::Source::Source(const QImage& picture) : Source(shared().analysed(premultiplied(picture))) {}

BlurredPictures::Source::Source(Analysis found)
    : picture_(std::move(found.picture)),
      colour_(found.colour),
      blurredFrom_(std::move(found.blurredFrom)),
      hash_(found.hash) {}

BlurredPictures& BlurredPictures::shared() {
  static auto* pictures = new BlurredPictures;  // never destroyed: drawing may run at exit
  return *pictures;
}

QImage BlurredPictures::blurred(Source& source, double sigma) {
  const int halves = int(std::lround(sigma * 2));
  if (halves == 0) return source.picture_;
  if (!source.colour_) return keptOrBlurred(source, halves);
  if (halves != source.colouredHalves_) {
    source.coloured_ = keptOrBlurred(source, halves);
    source.colouredHalves_ = halves;
  }
  return source.coloured_;
}

QImage BlurredPictures::keptOrBlurred(Source& source, int halves) {
  {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      // Pictures that share their pixels compare without reading them.
      if (it->hash != source.hash_ || it->sigmaHalves != halves || it->original != source.blurredFrom_) continue;
      source.blurredFrom_ = it->original;
      if (!source.colour_) source.picture_ = it->original;
      kept_.splice(kept_.begin(), kept_, it);
      return shownAndTrimmed(source.colour_);
    }
  }
  QImage result = source.blurredFrom_.copy();
  gaussianBlur(result, halves / 2.0, source.colour_ ? BlurChannels::alpha : BlurChannels::all);
  std::lock_guard lock(mutex_);
  const std::size_t size = bytesOf(source.blurredFrom_) + bytesOf(result);
  if (size > byteLimit_) {
    if (!source.colour_) return result;
    ++colourings_;
    return coloured(result, *source.colour_);
  }
  keep({source.hash_, halves, source.blurredFrom_, result, {}});
  return shownAndTrimmed(source.colour_);
}

void BlurredPictures::keep(Kept kept) {
  if (blursOfPicture_[kept.original.cacheKey()]++ == 0) bytes_ += bytesOf(kept.original);
  bytes_ += bytesOf(kept.blurred);
  kept_.push_front(std::move(kept));
}

void BlurredPictures::dropOldest() {
  const Kept& oldest = kept_.back();
  bytes_ -= bytesOf(oldest.blurred);
  for (const auto& [colour, picture] : oldest.coloured) bytes_ -= bytesOf(picture);
  const auto uses = blursOfPicture_.find(oldest.original.cacheKey());
  if (--uses->second == 0) {
    bytes_ -= bytesOf(oldest.original);
    blursOfPicture_.erase(uses);
  }
  kept_.pop_back();
}

QImage BlurredPictures::shownAndTrimmed(std::optional<QRgb> colour) {
  QImage picture = shown(kept_.front(), colour);
  while (bytes_ > byteLimit_ && !kept_.empty()) dropOldest();
  return picture;
}

QImage BlurredPictures::shown(Kept& kept, std::optional<QRgb> colour) {
  if (!colour) return kept.blurred;
  auto& inColours = kept.coloured;
  const auto found = std::find_if(inColours.begin(), inColours.end(), [&](const auto& c) { return c.first == *colour; });
  if (found != inColours.end()) {
    std::rotate(inColours.begin(), found, found + 1);
    return inColours.front().second;
  }
  ++colourings_;
  inColours.insert(inColours.begin(), {*colour, coloured(kept.blurred, *colour)});
  bytes_ += bytesOf(inColours.front().second);
  if (inColours.size() > coloursPerBlur) {
    bytes_ -= bytesOf(inColours.back().second);
    inColours.pop_back();
  }
  return inColours.front().second;
}

BlurredPictures::Analysis BlurredPictures::analysed(const QImage& picture) {
  const std::size_t pictureHash = pixelHash(picture);
  {
    std::lock_guard lock(mutex_);
    for (auto it = analysed_.begin(); it != analysed_.end(); ++it) {
      // Of the same pixel ratio too: a picture is drawn at its own ratio without a copy.
      const QImage& seen = it->found.picture;
      if (it->pictureHash != pictureHash || seen.devicePixelRatio() != picture.devicePixelRatio() || seen != picture)
        continue;
      analysed_.splice(analysed_.begin(), analysed_, it);
      return it->found;
    }
  }
  Analysis found{picture, oneColour(picture), {}, 0};
  found.blurredFrom = found.colour ? coverageOf(picture) : picture;
  found.hash = found.colour ? pixelHash(found.blurredFrom) : pictureHash;
  std::lock_guard lock(mutex_);
  const std::size_t size = analysisBytes(found), limit = byteLimit_ / 4;
  if (size > limit) return found;
  analysed_.push_front({pictureHash, found});
  analysedBytes_ += size;
  while (analysedBytes_ > limit) {
    analysedBytes_ -= analysisBytes(analysed_.back().found);
    analysed_.pop_back();
  }
  return found;
}

std::size_t BlurredPictures::count() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

std::uint64_t BlurredPictures::colourings() const {
  std::lock_guard lock(mutex_);
  return colourings_;
}

void BlurredPictures::clear() {
  std::lock_guard lock(mutex_);
  kept_.clear();
  blursOfPicture_.clear();
  bytes_ = 0;
  analysed_.clear();
  analysedBytes_ = 0;
}

}  // namespace vorbel
