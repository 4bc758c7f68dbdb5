/*
 * Wraps a pixel buffer in a QImage that borrows it, rebuilding the wrapper when size or format
 * changes.
 */
#include "Platform/Desktop/Hosting/KeptImage.h"

#include <algorithm>

namespace vorbel {

QImage& KeptImage::at(QSize size, QImage::Format format) {
  if (image_.size() == size && image_.format() == format) return image_;
  image_ = QImage();  // no image over a buffer about to go
  const std::size_t needed = std::size_t(std::max(size.width(), 0)) * std::size_t(std::max(size.height(), 0));
  // After 200 by 50, a request for 100 by 80 needs 8000 of 10000 pixels: no allocation.
  if (needed > capacity_) {
    pixels_ = std::make_unique_for_overwrite<std::uint32_t[]>(needed);
    capacity_ = needed;
  }
  // An empty or negative size yields a null image.
  if (needed > 0)
    image_ = QImage(reinterpret_cast<uchar*>(pixels_.get()), size.width(), size.height(),
                    qsizetype(size.width()) * qsizetype(sizeof(std::uint32_t)), format);
  return image_;
}

void KeptImage::release() {
  image_ = QImage();
  pixels_.reset();
  // Makes the next non-empty request allocate.
  capacity_ = 0;
}

}  // namespace vorbel
