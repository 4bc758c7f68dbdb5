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
// a tenth of a pixel). The image is converted to premultiplied ARGB32 first if needed, but a
// coverage (Alpha8) blurred by its alpha stays one: it takes a quarter of the memory, and its
// alphas come out as those of the same coverage in ARGB32.
// Only its pixels that are not clear, and as far around them as the blur carries, change.
void gaussianBlur(QImage& image, double sigma, BlurChannels channels = BlurChannels::all);

}  // namespace vorbel
