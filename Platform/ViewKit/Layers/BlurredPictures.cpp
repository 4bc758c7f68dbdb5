#include "Platform/ViewKit/Layers/BlurredPictures.h"

#include "Platform/ViewKit/Layers/GaussianBlur.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <cmath>

namespace vorbel {
namespace {

std::size_t pixelHash(const QImage& image) {
  QByteArrayView bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return qHashMulti(0, image.width(), image.height(), int(image.format()), qHash(bytes));
}

std::size_t bytesOf(const QImage& image) { return std::size_t(image.sizeInBytes()); }

}  // namespace

BlurredPictures& BlurredPictures::shared() {
  static auto* pictures = new BlurredPictures;  // never destroyed: drawing may run at exit
  return *pictures;
}

QImage BlurredPictures::blurred(const QImage& picture, double sigma) {
  const int halves = int(std::lround(sigma * 2));
  QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
                      ? picture
                      : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const std::size_t hash = pixelHash(source);
  {
    std::lock_guard lock(mutex_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->hash != hash || it->sigmaHalves != halves || it->original != source) continue;
      kept_.splice(kept_.begin(), kept_, it);
      QImage found = it->blurred;
      found.setOffset(picture.offset());  // the same pixels, wherever they are drawn now
      return found;
    }
  }
  QImage result = source.copy();
  gaussianBlur(result, halves / 2.0);
  std::lock_guard lock(mutex_);
  const std::size_t size = bytesOf(source) + bytesOf(result);
  if (size > byteLimit_) return result;
  kept_.push_front({hash, halves, source, result});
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

}  // namespace vorbel
