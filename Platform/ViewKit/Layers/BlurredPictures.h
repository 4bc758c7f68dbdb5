#pragma once
// Blurred pictures kept by what they show: rolling digits blur the same few characters at
// radii that change with every frame of a roll, and blurring is the dearest part of their
// frames. A picture is looked up by its pixels and its blur, rounded to half a pixel (on a
// digit that moves and fades, a difference no eye sees; finer steps made every frame a new
// blur), and the least recently used go once the kept pictures pass a few megabytes. A picture
// painted in one colour (a digit) is kept by its coverage alone and takes its colour after the
// blur: a figure coloured by its value rolls in a new colour nearly every time, and its digits
// are then blurred once for every colour. Safe from any thread.
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorbel {

class BlurredPictures {
 public:
  // What is found of a picture before it is blurred.
  struct Analysis {
    QImage picture;              // premultiplied
    std::optional<QRgb> colour;  // of a picture in one colour, not premultiplied
    QImage blurredFrom;          // a one-colour picture's coverage (Alpha8), else the picture
    std::size_t hash = 0;        // of `blurredFrom`
  };

  // A picture to blur, perhaps at many radii: its pixels are hashed once, and once found among
  // the kept pictures it shares their pixels, so finding it again compares no pixels. A picture
  // with the pixels of one seen lately (a digit rolling in again, painted anew) shares what was
  // found of that one instead of reading its pixels for it again.
  class Source {
   public:
    explicit Source(const QImage& picture);
    const QImage& picture() const { return picture_; }

   private:
    friend class BlurredPictures;
    explicit Source(Analysis found);
    QImage picture_;
    std::optional<QRgb> colour_;
    QImage blurredFrom_;
    std::size_t hash_;
    // The last blur coloured, and its step: a roll's next frames mostly blur by the same step.
    QImage coloured_;
    int colouredHalves_ = 0;
  };

  explicit BlurredPictures(std::size_t byteLimit = 4 << 20) : byteLimit_(byteLimit) {}
  static BlurredPictures& shared();

  // `source` blurred with a Gaussian of about `sigma` pixels (see gaussianBlur); under a
  // quarter of a pixel, the picture itself. The offset is the kept picture's: callers place it.
  // A picture in one colour comes back as its coverage blurred and then coloured, which differs
  // from blurring its channels by rounding alone.
  QImage blurred(Source& source, double sigma);
  std::size_t count() const;
  // How many blurs were coloured so far.
  std::uint64_t colourings() const;
  // Lets every kept picture go (a window closed: what it blurred is not drawn now).
  void clear();

 private:
  // A blur of a picture in one colour keeps its colourings for the last few colours asked: a
  // figure's digits roll in again and again, each time on a new layer and source, in the few
  // colours of its recent values.
  static constexpr std::size_t coloursPerBlur = 4;
  struct Kept {
    std::size_t hash;
    int sigmaHalves;
    QImage original;
    QImage blurred;
    std::vector<std::pair<QRgb, QImage>> coloured;  // most recently asked first
  };
  // The blur of the source's picture (of its coverage in its colour, for one in one colour).
  QImage keptOrBlurred(Source& source, int sigmaHalves);
  // A kept blur as shown: itself, or its coverage in `colour`. Under the lock.
  QImage shown(Kept& kept, std::optional<QRgb> colour);
  // The most recently used blur as shown, the least recently used let go past the byte limit.
  // Under the lock.
  QImage shownAndTrimmed(std::optional<QRgb> colour);
  // Keeps `kept` first and counts its bytes, its picture's only when no kept blur shares it:
  // a roll blurs one picture at several radii, which all hold the same pixels. Under the lock.
  void keep(Kept kept);
  // Lets the least recently used blur go, and its picture's bytes with the last blur holding
  // it. Under the lock.
  void dropOldest();
  // What was found of a picture with the pixels of `picture` (premultiplied), found anew when none.
  Analysis analysed(const QImage& picture);

  struct Analysed {
    std::size_t pictureHash;
    Analysis found;
  };

  std::size_t byteLimit_;
  std::size_t bytes_ = 0;
  mutable std::mutex mutex_;
  std::list<Kept> kept_;  // most recently used first
  std::unordered_map<qint64, std::size_t> blursOfPicture_;  // kept blurs by their picture's cache key
  std::list<Analysed> analysed_;  // most recently used first, up to a quarter of the byte limit
  std::size_t analysedBytes_ = 0;
  std::uint64_t colourings_ = 0;
};

}  // namespace vorbel
