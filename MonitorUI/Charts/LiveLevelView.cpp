#include "MonitorUI/Charts/LiveLevelView.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vorbel {

namespace {

LayerAnimation paced(LayerAnimation animation, LiveLevelPace pace) {
  const LivePaceTiming t = timing(pace);
  animation.duration = t.duration;
  return animation.timed(TimingCurve::cubicBezier(t.control1.x, t.control1.y, t.control2.x, t.control2.y));
}

// What a moving mark animates: a key path, its value in a layer's state, and whether it keeps the
// snappy pace whatever the pace of the geometry (the colour settles quickly).
struct LevelKey {
  const char* path;
  LayerValue (*value)(const LayerState&);
  bool alwaysSnappy;
};

const LevelKey kLevelKeys[] = {
    {"bounds", [](const LayerState& s) -> LayerValue { return s.bounds; }, false},
    {"position", [](const LayerState& s) -> LayerValue { return s.position; }, false},
    {"cornerRadius", [](const LayerState& s) -> LayerValue { return s.cornerRadius; }, false},
    // Mixed in sRGB, as a basic animation keeps its colours.
    {"backgroundColor",
     [](const LayerState& s) -> LayerValue { return s.backgroundColor.value_or(Color::clear()).toSRGB(); }, true},
};

// The animation of a moving mark at a pace with its ends left open. Its key paths, curves and
// frame rates are the same at every move, so it is built once per pace and copied.
const LayerAnimation& levelAnimationShape(LiveLevelPace pace) {
  static const auto build = [](LiveLevelPace pace) {
    std::vector<LayerAnimation> parts;
    for (const LevelKey& key : kLevelKeys) {
      parts.push_back(paced(LayerAnimation::basic(key.path, 0.0, 0.0), key.alwaysSnappy ? LiveLevelPace::snappy : pace));
    }
    return LayerAnimation::group(std::move(parts), timing(pace).duration).framed(kLiveFrameRates);
  };
  static const LayerAnimation snappy = build(LiveLevelPace::snappy);
  static const LayerAnimation flowing = build(LiveLevelPace::flowing);
  return pace == LiveLevelPace::flowing ? flowing : snappy;
}

// Whether a part of a move holds the layer's model value all along: it starts where it ends, and
// what it writes there is the model's own (a colour mixed beyond sRGB's range would be clamped).
bool holdsModel(const LayerAnimation& part, const LayerState& model) {
  if (!part.fromValue || !part.toValue || !(*part.fromValue == *part.toValue) || !part.parsedKeyPath.key) return false;
  LayerState written = model;
  part.parsedKeyPath.key->write(written, interpolate(*part.fromValue, *part.toValue, 0));
  return written == model;
}

// A mark's move from what was on screen to its new model. While no other animation of the layer
// writes them (`alone`), the parts that only hold the model's values are left out: each frame of
// the move then works out, compares and looks ahead at what travels (a bar's length, not its
// colour and corners). A change that moves none of them (a border) keeps them all, replacing the
// move in flight.
LayerAnimation levelAnimation(LiveLevelPace pace, const LayerState& before, const LayerState& after, bool alone) {
  LayerAnimation group = levelAnimationShape(pace);
  for (std::size_t i = 0; i < std::size(kLevelKeys); ++i) {
    group.animations[i].fromValue = kLevelKeys[i].value(before);
    group.animations[i].toValue = kLevelKeys[i].value(after);
  }
  const auto holds = [&](const LayerAnimation& part) { return holdsModel(part, after); };
  if (alone && !std::ranges::all_of(group.animations, holds)) std::erase_if(group.animations, holds);
  return group;
}

}  // namespace

Layer* LiveLevelView::markLayer(const std::string& id) const {
  const auto found = shown_.find(id);
  return found == shown_.end() ? nullptr : found->second.layer.get();
}

Layer* LiveLevelView::clipLayer(const std::string& id) const {
  const auto found = shown_.find(id);
  return found == shown_.end() ? nullptr : found->second.clip.get();
}

void LiveLevelView::style(const Shown& shown) {
  const LiveLevelMark& mark = shown.mark;
  LayerTransaction tx;
  tx.setDisableActions();
  Rect frame = mark.frame;
  if (mark.clip) frame = frame.offsetBy(-mark.clip->frame.minX(), -mark.clip->frame.minY());
  Layer& layer = *shown.layer;
  layer.setFrame(frame);
  layer.setCornerRadius(mark.cornerRadius());
  // Kept as a move ends on it (mixed in sRGB): a Display P3 model would differ from the move's
  // last frame and repaint the same pixels when the move is over.
  layer.setBackgroundColor(mark.color.toSRGB());
  layer.setBorder(mark.border ? mark.border->width : 0,
                  mark.border ? std::optional<Color>(mark.border->color) : std::nullopt);
  if (mark.clip && shown.clip) {
    shown.clip->setFrame(mark.clip->frame);
    shown.clip->setCornerRadius(mark.clip->radius);
  }
}

void LiveLevelView::appear(Shown& shown, std::size_t index, bool growIn, LiveLevelPace pace) {
  const LiveLevelMark& mark = shown.mark;
  shown.layer = Layer::make();
  std::shared_ptr<Layer> added = shown.layer;
  if (mark.clip) {
    added = Layer::make();
    LayerTransaction tx;
    tx.setDisableActions();
    added->setMasksToBounds(true);
    added->addSublayer(shown.layer);
    shown.clip = added;
  }
  style(shown);
  {
    LayerTransaction tx;
    tx.setDisableActions();
    added->setZPosition(static_cast<double>(index));
    layer().addSublayer(added);
  }
  Layer& markLayer = *shown.layer;
  const Rect bounds = markLayer.bounds();
  if (!growIn || bounds.width() <= 0) return;
  const Point at = markLayer.position();
  const Rect from{bounds.origin, {0, bounds.height()}};
  markLayer.addAnimation(paced(LayerAnimation::basic("bounds", from, bounds), pace).framed(kLiveFrameRates), "bounds");
  markLayer.addAnimation(
      paced(LayerAnimation::basic("position", Point{at.x - bounds.width() / 2, at.y}, at), pace).framed(kLiveFrameRates),
      "position");
}

void LiveLevelView::move(const Shown& shown, LiveLevelPace pace) {
  Layer& moving = *shown.layer;
  const LayerState before = moving.presentation();
  style(shown);
  // The move in flight is replaced; any other (a mark growing in) may write what a part holds.
  const bool alone =
      std::ranges::all_of(moving.runningAnimations(), [](const Layer::Running& r) { return r.key == "level"; });
  moving.addAnimation(levelAnimation(pace, before, moving.model(), alone), "level");
}

void LiveLevelView::removeMissing() {
  std::erase_if(shown_, [this](const auto& entry) {
    const Shown& shown = entry.second;
    if (shown.update == updates_) return false;
    LayerTransaction tx;
    tx.setDisableActions();
    if (shown.clip) shown.clip->removeFromSuperlayer();
    shown.layer->removeFromSuperlayer();
    return true;
  });
}

void LiveLevelView::update(const std::vector<LiveLevelMark>& marks, LiveLevelPace pace, bool growsIn,
                           ColorScheme scheme) {
  if (scheme_ != scheme) {
    // Colours follow a light/dark switch at once.
    scheme_ = scheme;
    for (const auto& [id, shown] : shown_) style(shown);
  }
  const bool firstShowing = shown_.empty();
  const std::uint64_t update = ++updates_;
  std::size_t index = 0;  // among the marks of distinct ids
  for (const LiveLevelMark& mark : marks) {
    const auto [entry, isNew] = shown_.try_emplace(mark.id);
    Shown& shown = entry->second;
    if (shown.update == update) continue;  // a repeated id: its first mark wins
    shown.update = update;
    const std::size_t at = index++;
    if (isNew) {
      shown.mark = mark;
      appear(shown, at, growsIn && !firstShowing, pace);
    } else if (!(shown.mark == mark)) {
      shown.mark = mark;
      move(shown, pace);
    }
  }
  removeMissing();
}

}  // namespace vorbel
