#pragma once
// Every property of a layer as one plain value: a layer's model values are one LayerState and
// its presentation (what is on screen mid-animation) another. Properties are reached by the
// platform's key paths ("position.x", "transform.rotation.z", "filters.blur.inputRadius"...)
// so animations can name what they change.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/Path.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

namespace vorbel {

// How a layer's contents image fills its bounds.
enum class ContentsGravity {
  resize,       // stretched to the bounds
  center,       // at its own size (pixels / contentsScale), centred
  topLeft,      // at its own size, in the top-left corner
  resizeAspect  // as large as fits, keeping its proportions, centred
};

// The parts of a layer's transform that can be set and animated: applied as translation, then
// rotation about z (positive turns clockwise, y pointing down), then scale, about the anchor.
struct LayerTransform {
  double translationX = 0;
  double translationY = 0;
  double rotationZ = 0;  // radians
  double scaleX = 1;
  double scaleY = 1;
  bool operator==(const LayerTransform&) const = default;

  static LayerTransform identity() { return {}; }
  static LayerTransform translation(double x, double y) { return {x, y}; }
  static LayerTransform rotation(double radians) { return {0, 0, radians}; }
};

using LayerImage = std::shared_ptr<const QImage>;

// Sets of a state's values, to compare only those that may differ: a bit for each value compared
// with a tolerance in motion, and one for all those compared exactly.
using LayerValueSet = std::uint32_t;
struct LayerValues {
  static constexpr LayerValueSet bounds = 1u << 0, position = 1u << 1, cornerRadius = 1u << 2, translation = 1u << 3,
                                 opacity = 1u << 4, blur = 1u << 5, backgroundColor = 1u << 6, borderColor = 1u << 7,
                                 fillColor = 1u << 8, strokeColor = 1u << 9, exact = 1u << 10, all = (1u << 11) - 1;
};

struct LayerState {
  // Geometry: `bounds` is the layer's own coordinate space (its origin shifts what the
  // sublayers and the contents show); `position` is where the anchor point lies in the
  // superlayer's space; `anchorPoint` is in the unit square of the bounds.
  Rect bounds;
  Point position;
  Point anchorPoint{0.5, 0.5};
  double zPosition = 0;  // sublayers draw in ascending order, ties in their list order
  LayerTransform transform;

  double opacity = 1;
  bool hidden = false;
  double cornerRadius = 0;
  bool masksToBounds = false;  // clip contents and sublayers to the (rounded) bounds
  std::optional<Color> backgroundColor;
  double borderWidth = 0;  // drawn inside the bounds, over contents and sublayers
  std::optional<Color> borderColor;

  LayerImage contents;
  double contentsScale = 1;  // image pixels per point
  ContentsGravity contentsGravity = ContentsGravity::resize;
  // Contents drawn from the whole device pixel nearest their place, half a pixel off at most: a
  // picture sliding in whole device pixels from a place between them is then copied, not resampled.
  bool contentsOnWholePixels = false;
  std::optional<double> blurRadius;  // a Gaussian blur filter (standard deviation in points); absent: none

  // Shape: a layer with a path draws it, filled and stroked, between strokeStart and strokeEnd
  // (fractions of the path's length). No fill and no stroke unless set.
  std::shared_ptr<const Path> path;
  std::optional<Color> fillColor;
  std::optional<Color> strokeColor;
  double lineWidth = 1;
  LineCap lineCap = LineCap::butt;
  LineJoin lineJoin = LineJoin::miter;
  double strokeStart = 0;
  double strokeEnd = 1;

  // Presentation only: a fade transition running from the contents shown before.
  LayerImage fadeFrom;
  double fadeProgress = 1;

  bool operator==(const LayerState&) const = default;  // images and paths by identity

  // Whether this would look like `other` drawn at `pixelsPerPoint` in the middle of an
  // animation: the same but for a place, size, corner, fade or colour that moved less than the
  // eye tells apart in one frame, and a blur of the same half device pixel. The tail of an
  // eased animation creeps by fractions of a pixel; its frames need not all be drawn.
  // Given `mayDiffer`, the two are known equal in every other value, which are not looked at.
  bool looksAlikeInMotion(const LayerState& other, double pixelsPerPoint, LayerValueSet mayDiffer = LayerValues::all) const;
  // Whether the two are equal in the values of `values`.
  bool equalIn(const LayerState& other, LayerValueSet values) const;
  // Takes the values of `values` from `other`, keeping the others.
  void assignIn(const LayerState& other, LayerValueSet values);
  // Whether a frame showing this instead of `other` would show nothing moved by a whole device
  // pixel (nor faded by more than the eye tells apart): an animation moving slower than a pixel
  // a frame is drawn at the frames where it has moved one.
  // Given `mayDiffer`, the two are known equal in every other value, which are not looked at.
  bool looksAlikeAtPace(const LayerState& other, double pixelsPerPoint, LayerValueSet mayDiffer = LayerValues::all) const;

  // The rectangle the layer covers in its superlayer's space (without the transform).
  Rect frame() const;
  // The bounds size and position that give `frame`, keeping the anchor point and bounds origin.
  void setFrame(const Rect& frame);
  // The position setFrame gives for `frame`.
  Point positionForFrame(const Rect& frame) const;

 private:
  bool alikeWithin(const LayerState& other, double pixelsPerPoint, double shift, LayerValueSet mayDiffer) const;
};

// The values an animation can carry. Colours stand for optional colours too (absent reads as clear).
using LayerValue = std::variant<double, Point, Size, Rect, Color>;

LayerValue interpolate(const LayerValue& from, const LayerValue& to, double fraction);

// A property reached by a key path. `read` and `write` convert between the state and a value;
// a value of the wrong kind for the key is ignored by `write`.
class LayerKeyPath {
 public:
  // The key path's property; absent for a name this engine does not know.
  static std::optional<LayerKeyPath> parse(std::string_view name);
  // How many names have been parsed so far.
  static std::uint64_t parsedNames();
  std::string_view name() const;
  // The values of a state it reads and writes.
  LayerValueSet values() const;
  LayerValue read(const LayerState& state) const;
  void write(LayerState& state, const LayerValue& value) const;
  bool operator==(const LayerKeyPath&) const = default;

 private:
  explicit LayerKeyPath(int index) : index_(index) {}
  int index_;
};

}  // namespace vorbel
