#pragma once
// A Gaussian blur of a whole picture, as the blur filter of rolling digits and the shadows of
// views need: the image keeps its size, so callers leave a margin of three standard deviations
// around what they blur. Narrow blurs convolve with the Gaussian itself; wide ones (shadows)
// run three box blurs of the same spread, which cost the same at any width.
#include <QImage>

namespace vorbel {

enum class BlurChannels {
  all,    // every channel of the premultiplied picture
  alpha,  // the coverage only; the picture comes back black (a shadow tints it after)
};

// Blurs `image` in place with a Gaussian of standard deviation `sigma` pixels (nothing below
// a tenth of a pixel). The image is converted to premultiplied ARGB32 first if needed.
// Only blurReach of the picture changes.
void gaussianBlur(QImage& image, double sigma, BlurChannels channels = BlurChannels::all);

// The part of `image` that a blur by `sigma` can change: the bounds of its pixels that are not
// clear, grown by as far as the blur carries them, within the picture. Empty for a clear picture.
QRect blurReach(const QImage& image, double sigma);

}  // namespace vorbel
