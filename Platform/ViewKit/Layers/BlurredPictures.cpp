#include "Platform/ViewKit/Layers/BlurredPictures.h"

#include "Platform/ViewKit/Layers/GaussianBlur.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <cmath>

namespace vorbel {
namespace {

QImage premultiplied(const QImage& picture) {
  return picture.format() == QImage::Format_ARGB32_Premultiplied
             ? picture
             : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::size_t pixelHash(const QImage& image) {
  QByteArrayView bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return qHashMulti(0, image.width(), image.height(), int(image.format()), qHash(bytes));
}

std::size_t bytesOf(const QImage& image) { return std::size_t(image.sizeInBytes()); }

}  // namespace

BlurredPictures::Source::Source(const QImage& picture)
    : picture_(premultiplied(picture)), hash_(pixelHash(picture_)) {}

BlurredPictures& BlurredPictures::shared() {
  static auto* pictures = new BlurredPictures;  // never destroyed: drawing may run at exit
  return *pictures;
}

QImage BlurredPictures::blurred(Source& source, double sigma) {
  const int halves = int(std::lround(sigma * 2));
  if (halves == 0) return source.picture_;
  {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      // Pictures that share their pixels compare without reading them.
      if (it->hash != source.hash_ || it->sigmaHalves != halves || it->original != source.picture_) continue;
      source.picture_ = it->original;
      kept_.splice(kept_.begin(), kept_, it);
      return it->blurred;
    }
  }
  QImage result = source.picture_.copy();
  gaussianBlur(result, halves / 2.0);
  std::lock_guard lock(mutex_);
  const std::size_t size = bytesOf(source.picture_) + bytesOf(result);
  if (size > byteLimit_) return result;
  kept_.push_front({source.hash_, halves, source.picture_, result});
  bytes_ += size;
  while (bytes_ > byteLimit_) {
    bytes_ -= bytesOf(kept_.back().original) + bytesOf(kept_.back().blurred);
    kept_.pop_back();
  }
  return result;
}

std::size_t BlurredPictures::count() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

void BlurredPictures::clear() {
  std::lock_guard lock(mutex_);
  kept_.clear();
  bytes_ = 0;
}

}  // namespace vorbel
