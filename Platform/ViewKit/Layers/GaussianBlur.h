#pragma once
// A Gaussian blur of a whole picture (every channel of a premultiplied ARGB image), as the
// blur filter of rolling digits needs: the image keeps its size, so callers leave a margin of
// three standard deviations around what they blur.
#include <QImage>

namespace vorbel {

// Blurs `image` in place with a Gaussian of standard deviation `sigma` pixels (nothing below
// a tenth of a pixel). The image is converted to premultiplied ARGB32 first if needed.
void gaussianBlur(QImage& image, double sigma);

}  // namespace vorbel
