#include "MonitorUI/Charts/NumberRollView.h"

#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Theme/Theme.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Layers/LayerRenderer.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace vorbel {

namespace {

// One rendered character: the character and everything that changes its picture.
struct Glyph {
  std::string character;
  double size;
  FontWeight weight;
  Color color;
  ColorScheme scheme;
  double scale;

  auto tied() const {
    return std::tie(character, size, weight, color.space, color.red, color.green, color.blue, color.opacity, scheme,
                    scale);
  }
  bool operator<(const Glyph& other) const { return tied() < other.tied(); }
};

// Shared by every rolling figure, main thread only; emptied wholesale when full, and when a
// window closed (the figures it rolled are not drawn now; the tray's come back at its next roll).
std::map<Glyph, LayerImage>& glyphCache() {
  static std::map<Glyph, LayerImage> cache;
  static const bool releasedOnClose = (addDrawingStore([] { cache.clear(); }), true);
  (void)releasedOnClose;
  return cache;
}

bool isDigit(const std::string& character) { return character.size() == 1 && character[0] >= '0' && character[0] <= '9'; }

Font numberFont(const ValueTextLabel& label, double size) { return Font::system(size, label.numberWeight).monospacedDigit(); }

double numberKern(const ValueTextLabel& label) { return label.tracking.value_or(Theme::numberTracking(label.numberSize)); }

std::uint64_t& textsMeasuredCount() {
  static std::uint64_t count = 0;  // main thread only, as the measuring graph
  return count;
}

// The width of a text set in the number's font at `size` and its letter spacing, as the hidden
// label sets it.
double textWidth(const std::string& text, const ValueTextLabel& label, double size) {
  if (text.empty()) return 0;
  static ViewGraph measure;
  ++textsMeasuredCount();
  measure.update(Text(text).font(numberFont(label, size)).tracking(numberKern(label)));
  return measure.idealSize().width;
}

// The width of `text` as textWidth sets it, kept: a figure's characters stand where the texts
// before them end, and figures share their first characters from value to value. Shared by
// every rolling figure, main thread only; emptied wholesale when full.
double keptTextWidth(const std::string& text, const ValueTextLabel& label, double size) {
  using Key = std::tuple<std::string, double, FontWeight, double>;
  static std::map<Key, double> widths;
  Key key{text, size, label.numberWeight, numberKern(label)};
  if (auto found = widths.find(key); found != widths.end()) return found->second;
  if (widths.size() >= NumberRollView::glyphCacheLimit) widths.clear();
  return widths[std::move(key)] = textWidth(text, label, size);
}

constexpr int kFitSteps = 1 << 16;  // the fractions of the number's size a shrunk figure takes

// The number's size as the hidden label draws it in `width`: its own size, or the largest
// smaller one whose text fits when a minimum scale factor has shrunk it. That is the largest
// of the fractions k / kFitSteps (or none) at which the text fits, as halving the range sixteen
// times finds it: a text is no narrower at a larger size. Its width grows at a steady rate
// with the size, give or take rounding, so the widths at the full and half size point to the
// answer, and the widths at it and one fraction above it confirm it.
double searchFittedSize(const std::string& text, const ValueTextLabel& label, double width) {
  constexpr double slack = 0.01;
  const double full = label.numberSize;
  const auto fits = [&](int k) { return textWidth(text, label, full * (double(k) / kFitSteps)) <= width + slack; };
  const double atFull = textWidth(text, label, full);
  if (width <= 0 || atFull <= width + slack) return full;
  const double atHalf = textWidth(text, label, full / 2);
  const double perStep = (atFull - atHalf) / (kFitSteps / 2);
  const double guess = std::floor((width + slack - atFull) / perStep) + kFitSteps;
  int k = std::isfinite(guess) ? int(std::clamp(guess, 0.0, kFitSteps - 1.0)) : 0;
  for (int tries = 0; tries < 4; ++tries) {
    if (k > 0 && !fits(k)) {
      --k;
    } else if (k + 1 < kFitSteps && fits(k + 1)) {
      ++k;
    } else {
      return full * (double(k) / kFitSteps);
    }
  }
  int lo = 0, hi = kFitSteps;  // the guess was far off: halve the range
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return full * (double(lo) / kFitSteps);
}

// The search sets the text a few times; a figure asks for its size as it changes and
// again when it is redrawn, and figures come back to earlier values. Shared by every rolling
// figure, main thread only; emptied wholesale when full.
double fittedSize(const std::string& text, const ValueTextLabel& label, double width) {
  using Key = std::tuple<std::string, double, FontWeight, double, double>;
  static std::map<Key, double> sizes;
  Key key{text, label.numberSize, label.numberWeight, numberKern(label), width};
  if (auto found = sizes.find(key); found != sizes.end()) return found->second;
  if (sizes.size() >= NumberRollView::glyphCacheLimit) sizes.clear();
  return sizes[std::move(key)] = searchFittedSize(text, label, width);
}

LayerAnimation rolling(std::string keyPath, LayerValue from, LayerValue to) {
  return LayerAnimation::basic(std::move(keyPath), std::move(from), std::move(to), NumberRollView::rollSeconds)
      .timed(snappyCurve());
}

// The group carries the timing; its parts run linearly in the group's eased time.
LayerAnimation rollGroup(double fromY, double toY, double fromOpacity, double toOpacity, double fromBlur, double toBlur) {
  return LayerAnimation::group({LayerAnimation::basic("transform.translation.y", fromY, toY),
                                LayerAnimation::basic("opacity", fromOpacity, toOpacity),
                                LayerAnimation::basic("filters.blur.inputRadius", fromBlur, toBlur)},
                               NumberRollView::rollSeconds)
      .timed(snappyCurve())
      .framed(kRollFrameRates);
}

}  // namespace

NumberRollView::NumberRollView(ValueTextLabel label, bool trailing) : label_(std::move(label)), trailing_(trailing) {
  LayerTransaction tx;
  tx.setDisableActions();
  layer().setMasksToBounds(true);
}

std::size_t NumberRollView::glyphCacheCount() { return glyphCache().size(); }

std::uint64_t NumberRollView::textsMeasured() { return textsMeasuredCount(); }

std::optional<RollDirection> NumberRollView::rollDirection(const ValueTextContent& from, const ValueTextContent& to) {
  if (from.number == to.number || from.isMissing || to.isMissing || from.unit != to.unit) return std::nullopt;
  const auto old = StatFormat::figure(from.number);
  const auto updated = StatFormat::figure(to.number);
  if (!old || !updated) return std::nullopt;
  return *old <= *updated ? RollDirection::up : RollDirection::down;
}

LayerImage NumberRollView::glyphImage(const std::string& character) {
  const Color color = label_.content.isMissing ? label_.missingColor : label_.color;
  const Glyph key{character, numberSize_, label_.numberWeight, color, label_.colorScheme, scale_};
  auto& cache = glyphCache();
  if (const auto found = cache.find(key); found != cache.end()) return found->second;
  if (cache.size() >= glyphCacheLimit) cache.clear();
  EnvironmentValues env;
  env.colorScheme = label_.colorScheme;
  const QImage picture = renderImage(
      Text(character).font(numberFont(label_, numberSize_)).foregroundColor(color).padding(Edge::horizontal, glyphInset),
      {.scale = scale_, .environment = env});
  LayerImage image = picture.isNull() ? nullptr : std::make_shared<const QImage>(picture);
  cache.emplace(key, image);
  return image;
}

std::vector<Rect> NumberRollView::columnFrames(const std::vector<std::string>& characters) {
  std::string text;
  for (const auto& c : characters) text += c;
  const double x0 = trailing_ ? size().width - keptTextWidth(text, label_, numberSize_) : 0;
  std::vector<Rect> frames;
  std::string prefix;
  for (const auto& character : characters) {
    const LayerImage image = glyphImage(character);
    const Size imageSize = image ? Size{image->width() / scale_, image->height() / scale_} : Size{};
    frames.push_back({{x0 + keptTextWidth(prefix, label_, numberSize_) - glyphInset, 0}, imageSize});
    prefix += character;
  }
  return frames;
}

std::shared_ptr<Layer> NumberRollView::makeColumn(const std::string& character, const Rect& frame) {
  auto column = Layer::make();
  LayerTransaction tx;
  tx.setDisableActions();
  column->setContents(glyphImage(character), scale_);
  column->setFrame(frame);
  column->setBlurRadius(0.0);
  layer().addSublayer(column);
  return column;
}

void NumberRollView::move(Layer& column, const Rect& frame) {
  if (column.frame() == frame) return;
  const double fromX = column.position().x;
  {
    LayerTransaction tx;
    tx.setDisableActions();
    column.setFrame(frame);
  }
  column.addAnimation(rolling("position.x", fromX, column.position().x).framed(kRollFrameRates), "slide");
}

void NumberRollView::rebuild() {
  LayerTransaction tx;
  tx.setDisableActions();
  for (const auto& column : columns_) column->removeFromSuperlayer();
  columns_.clear();
  numberSize_ = fittedSize(label_.content.number, label_, exactSize().width);
  const auto characters = vorbel::characters(label_.content.number);
  const auto frames = columnFrames(characters);
  for (std::size_t i = 0; i < characters.size(); ++i) columns_.push_back(makeColumn(characters[i], frames[i]));
  drawnSize_ = size();
}

void NumberRollView::roll(const std::vector<std::string>& oldCharacters, RollDirection direction, bool recolour) {
  const auto newCharacters = vorbel::characters(label_.content.number);
  const auto kept = NumberRoll::keptColumns(oldCharacters, newCharacters);
  const double h = size().height;
  const double travel = direction == RollDirection::up ? h : -h;  // positive is downwards
  const auto frames = columnFrames(newCharacters);
  const double blur = blurFactor * numberSize_;
  std::set<std::size_t> reused;
  std::vector<std::shared_ptr<Layer>> columns;
  for (std::size_t i = 0; i < newCharacters.size(); ++i) {
    if (const auto found = kept.find(i); found != kept.end()) {
      auto column = columns_[found->second];
      reused.insert(found->second);
      if (recolour) {
        LayerTransaction tx;
        tx.setDisableActions();
        column->setContents(glyphImage(newCharacters[i]), scale_);
      }
      move(*column, frames[i]);
      columns.push_back(std::move(column));
      continue;
    }
    auto column = makeColumn(newCharacters[i], frames[i]);
    if (isDigit(newCharacters[i])) {
      LayerTransaction tx;
      tx.setDisableActions();
      column->setTransform(LayerTransform::translation(0, 0));
      column->setOpacity(1);
      column->setBlurRadius(0.0);
      column->addAnimation(rollGroup(travel, 0, 0, 1, blur, 0), "roll");
    }
    columns.push_back(std::move(column));
  }
  for (std::size_t j = 0; j < columns_.size(); ++j) {
    if (reused.contains(j)) continue;
    const auto& column = columns_[j];
    LayerTransaction tx;
    tx.setDisableActions();
    if (!isDigit(oldCharacters[j])) {
      column->removeFromSuperlayer();
      continue;
    }
    tx.setCompletion([weak = std::weak_ptr<Layer>(column)] {
      if (auto gone = weak.lock()) gone->removeFromSuperlayer();
    });
    column->setTransform(LayerTransform::translation(0, -travel));
    column->setOpacity(0);
    column->setBlurRadius(blur);
    column->addAnimation(rollGroup(0, -travel, 1, 0, 0, blur), "roll");
  }
  columns_ = std::move(columns);
}

void NumberRollView::update(const ValueTextLabel& label, bool reduceMotion, double scale) {
  if (scale != scale_) {  // another screen: images at the new scale
    scale_ = scale;
    label_ = label;
    rebuild();
    return;
  }
  if (label == label_) return;
  const auto direction = rollDirection(label_.content, label.content);
  const bool sameStyle = label.withNumber(label_.content.number, label_.color) == label_;
  const bool recolour = !(label.color == label_.color);
  const auto oldCharacters = vorbel::characters(label_.content.number);
  label_ = label;
  const bool sameSize = fittedSize(label_.content.number, label_, exactSize().width) == numberSize_;
  if (direction && sameStyle && sameSize && size().height > 0 && columns_.size() == oldCharacters.size() &&
      !reduceMotion) {
    roll(oldCharacters, *direction, recolour);
  } else {
    rebuild();
  }
}

void NumberRollView::layout() {
  if (!drawnSize_ || *drawnSize_ != size()) rebuild();
}

View NumberRollHost(const ValueTextLabel& label, bool trailing) {
  using Shown = std::pair<ValueTextLabel, bool>;  // the label, and whether it stands at the trailing edge
  return LayerHost<NumberRollView, Shown>(
      Shown{label, trailing}, [](const Shown& shown) { return std::make_unique<NumberRollView>(shown.first, shown.second); },
      [](NumberRollView& view, const Shown& shown, const EnvironmentValues& env) {
        view.update(shown.first, env.reduceMotion, env.displayScale);
      });
}

std::size_t NumberRollProbe::count(const ViewGraph& graph) { return countLiveHosts<NumberRollView>(graph); }

}  // namespace vorbel
