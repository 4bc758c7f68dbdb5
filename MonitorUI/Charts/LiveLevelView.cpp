#include "MonitorUI/Charts/LiveLevelView.h"

#include "MonitorUI/Charts/LiveLevelMotion.h"

namespace vorbel {

namespace {

LayerAnimation paced(LayerAnimation animation, LiveLevelPace pace) {
  const LivePaceTiming t = timing(pace);
  animation.duration = t.duration;
  return animation.timed(TimingCurve::cubicBezier(t.control1.x, t.control1.y, t.control2.x, t.control2.y));
}

}  // namespace

Layer* LiveLevelView::markLayer(const std::string& id) const {
  const auto found = layers_.find(id);
  return found == layers_.end() ? nullptr : found->second.get();
}

Layer* LiveLevelView::clipLayer(const std::string& id) const {
  const auto found = clips_.find(id);
  return found == clips_.end() ? nullptr : found->second.get();
}

void LiveLevelView::style(Layer& layer, const LiveLevelMark& mark) {
  LayerTransaction tx;
  tx.setDisableActions();
  Rect frame = mark.frame;
  if (mark.clip) frame = frame.offsetBy(-mark.clip->frame.minX(), -mark.clip->frame.minY());
  layer.setFrame(frame);
  layer.setCornerRadius(mark.cornerRadius());
  layer.setBackgroundColor(mark.color);
  layer.setBorder(mark.border ? mark.border->width : 0,
                  mark.border ? std::optional<Color>(mark.border->color) : std::nullopt);
  if (Layer* clip = mark.clip ? clipLayer(mark.id) : nullptr) {
    clip->setFrame(mark.clip->frame);
    clip->setCornerRadius(mark.clip->radius);
  }
}

void LiveLevelView::appear(const LiveLevelMark& mark, std::size_t index, bool growIn, LiveLevelPace pace) {
  auto markLayer = Layer::make();
  std::shared_ptr<Layer> added = markLayer;
  if (mark.clip) {
    added = Layer::make();
    LayerTransaction tx;
    tx.setDisableActions();
    added->setMasksToBounds(true);
    added->addSublayer(markLayer);
    clips_[mark.id] = added;
  }
  layers_[mark.id] = markLayer;
  style(*markLayer, mark);
  {
    LayerTransaction tx;
    tx.setDisableActions();
    added->setZPosition(static_cast<double>(index));
    layer().addSublayer(added);
  }
  const Rect bounds = markLayer->bounds();
  if (!growIn || bounds.width() <= 0) return;
  const Point at = markLayer->position();
  const Rect from{bounds.origin, {0, bounds.height()}};
  markLayer->addAnimation(paced(LayerAnimation::basic("bounds", from, bounds), pace).framed(kLiveFrameRates), "bounds");
  markLayer->addAnimation(
      paced(LayerAnimation::basic("position", Point{at.x - bounds.width() / 2, at.y}, at), pace).framed(kLiveFrameRates),
      "position");
}

void LiveLevelView::move(const LiveLevelMark& mark, LiveLevelPace pace) {
  Layer* moving = markLayer(mark.id);
  if (!moving) return;
  const LayerState before = moving->presentation();
  style(*moving, mark);
  const LayerState& after = moving->model();
  // The colour settles at the snappy pace whatever the pace of the geometry.
  const LayerAnimation colour = paced(LayerAnimation::basic("backgroundColor", before.backgroundColor.value_or(Color::clear()),
                                                            after.backgroundColor.value_or(Color::clear())),
                                      LiveLevelPace::snappy);
  LayerAnimation group = LayerAnimation::group({paced(LayerAnimation::basic("bounds", before.bounds, after.bounds), pace),
                                                paced(LayerAnimation::basic("position", before.position, after.position), pace),
                                                paced(LayerAnimation::basic("cornerRadius", before.cornerRadius,
                                                                            after.cornerRadius),
                                                      pace),
                                                colour},
                                               timing(pace).duration);
  moving->addAnimation(group.framed(kLiveFrameRates), "level");
}

void LiveLevelView::update(const std::vector<LiveLevelMark>& requested, LiveLevelPace pace, bool growsIn,
                           ColorScheme scheme) {
  const std::vector<LiveLevelMark> marks = LiveLevelMotion::uniqueMarks(requested);
  const std::size_t previousCount = shown_.size();
  if (scheme_ != scheme) {
    // Colours follow a light/dark switch at once.
    scheme_ = scheme;
    for (const LiveLevelMark& mark : shown_) {
      if (Layer* l = markLayer(mark.id)) style(*l, mark);
    }
  }
  const auto changes = LiveLevelMotion::changes(shown_, marks);
  shown_ = marks;
  if (changes.empty()) return;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto change = changes.find(marks[i].id);
    if (change == changes.end()) continue;
    if (change->second == LiveLevelMotion::Change::appear) {
      appear(marks[i], i, growsIn && previousCount != 0, pace);
    } else if (change->second == LiveLevelMotion::Change::move) {
      move(marks[i], pace);
    }
  }
  for (const auto& [id, change] : changes) {
    if (change != LiveLevelMotion::Change::remove) continue;
    LayerTransaction tx;
    tx.setDisableActions();
    if (auto clip = clips_.extract(id)) clip.mapped()->removeFromSuperlayer();
    if (auto mark = layers_.extract(id)) mark.mapped()->removeFromSuperlayer();
  }
}

}  // namespace vorbel
