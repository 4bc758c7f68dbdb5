#pragma once
// A 32-bit image whose pixels live in a buffer kept at the largest size it was asked for: asked
// again at another size, it is the same memory seen at that size, so an area of a window whose
// size changes from frame to frame neither allocates nor faults in fresh pages each frame. What
// its pixels hold after a change of size is unspecified: it is filled before it is read.
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorbel {

class KeptImage {
 public:
  // The image at `size` in `format` (32 bits a pixel), rows packed one after another.
  QImage& at(QSize size, QImage::Format format);
  // Lets the buffer go.
  void release();

 private:
  std::unique_ptr<std::uint32_t[]> pixels_;
  std::size_t capacity_ = 0;  // pixels the buffer holds
  QImage image_;              // over pixels_
};

}  // namespace vorbel
