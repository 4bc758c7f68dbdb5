#include "Platform/ViewKit/Layers/Layer.h"

#include "Platform/Base/Log.h"
#include "Platform/ViewKit/Layers/LayerEngine.h"

#include <algorithm>

namespace vorbel {
namespace {

const Logger& log() {
  static const Logger logger("layers");
  return logger;
}

std::uint64_t nextSequence() {
  static std::uint64_t counter = 0;
  return ++counter;
}

// The key paths that animate implicitly, one per property.
constexpr std::string_view kImplicitKeys[] = {
    "bounds",      "position",    "anchorPoint", "zPosition",   "opacity",
    "cornerRadius", "backgroundColor", "borderWidth", "borderColor", "transform.translation.x",
    "transform.translation.y", "transform.rotation.z", "transform.scale.x", "transform.scale.y",
    "filters.blur.inputRadius", "strokeStart", "strokeEnd", "strokeColor", "fillColor", "lineWidth",
};

}  // namespace

std::shared_ptr<Layer> Layer::make() { return std::shared_ptr<Layer>(new Layer()); }

Layer::~Layer() {
  if (engine_) engine_->forget(*this);
  for (auto& sub : sublayers_) {
    sub->superlayer_ = nullptr;
    sub->setEngine(nullptr);
  }
}

void Layer::modify(const std::function<void(LayerState&)>& change) {
  bool implicit = engine_ && !isRoot_ && !LayerTransaction::actionsDisabled() && !engine_->reduceMotion();
  LayerState before = model_;
  LayerState shown = implicit ? presentation() : LayerState{};
  change(model_);
  shown_.reset();
  if (model_.contents != before.contents) contentsBefore_ = before.contents;
  if (implicit) addImplicitAnimations(before, shown);
  noteTreeChange();
  if (engine_) engine_->setNeedsDisplay();
}

void Layer::noteTreeChange() {
  Layer* top = this;
  while (top->superlayer_) top = top->superlayer_;
  top->treeChanged_ = true;
}

bool Layer::treeHasAnimations() const {
  if (hasAnimations()) return true;
  for (const auto& sub : sublayers_)
    if (sub->treeHasAnimations()) return true;
  return false;
}

bool Layer::treeAnimatesAt(double time) const {
  for (const auto& running : animations_)
    if (!running.hasEnded(time)) return true;
  for (const auto& sub : sublayers_)
    if (sub->treeAnimatesAt(time)) return true;
  return false;
}

void Layer::setSight(Sight sight) {
  if (sight_ == sight) return;
  sight_ = sight;
  if (engine_) engine_->sightChanged();
}

const Layer& Layer::top() const {
  const Layer* top = this;
  while (top->superlayer_) top = top->superlayer_;
  return *top;
}

void Layer::addImplicitAnimations(const LayerState& before, const LayerState& shown) {
  for (std::string_view name : kImplicitKeys) {
    auto key = LayerKeyPath::parse(name);
    LayerValue now = key->read(model_);
    if (key->read(before) == now) continue;
    auto a = LayerAnimation::basic(std::string(name), key->read(shown), now, LayerTransaction::animationDuration())
                 .timed(TimingCurve::standard());
    addAnimation(std::move(a), std::string(name));
  }
}

void Layer::setFrame(const Rect& frame) {
  modify([&](LayerState& s) { s.setFrame(frame); });
}
void Layer::setBounds(const Rect& bounds) {
  modify([&](LayerState& s) { s.bounds = bounds; });
}
void Layer::setPosition(Point position) {
  modify([&](LayerState& s) { s.position = position; });
}
void Layer::setAnchorPoint(Point anchor) {
  modify([&](LayerState& s) { s.anchorPoint = anchor; });
}
void Layer::setZPosition(double z) {
  modify([&](LayerState& s) { s.zPosition = z; });
}
void Layer::setTransform(const LayerTransform& transform) {
  modify([&](LayerState& s) { s.transform = transform; });
}
void Layer::setOpacity(double opacity) {
  modify([&](LayerState& s) { s.opacity = opacity; });
}
void Layer::setHidden(bool hidden) {
  modify([&](LayerState& s) { s.hidden = hidden; });
}
void Layer::setCornerRadius(double radius) {
  modify([&](LayerState& s) { s.cornerRadius = radius; });
}
void Layer::setMasksToBounds(bool masks) {
  modify([&](LayerState& s) { s.masksToBounds = masks; });
}
void Layer::setBackgroundColor(std::optional<Color> color) {
  modify([&](LayerState& s) { s.backgroundColor = color; });
}
void Layer::setBorder(double width, std::optional<Color> color) {
  modify([&](LayerState& s) {
    s.borderWidth = width;
    s.borderColor = color;
  });
}
void Layer::setContents(LayerImage image, double scale) {
  modify([&](LayerState& s) {
    s.contents = std::move(image);
    s.contentsScale = scale;
  });
}
void Layer::setContentsGravity(ContentsGravity gravity) {
  modify([&](LayerState& s) { s.contentsGravity = gravity; });
}
void Layer::setContentsOnWholePixels(bool whole) {
  modify([&](LayerState& s) { s.contentsOnWholePixels = whole; });
}
void Layer::setBlurRadius(std::optional<double> radius) {
  modify([&](LayerState& s) { s.blurRadius = radius; });
}
void Layer::setValue(std::string_view keyPath, const LayerValue& value) {
  auto key = LayerKeyPath::parse(keyPath);
  if (!key) {
    log().warning("unknown layer key path \"{}\"", keyPath);
    return;
  }
  modify([&](LayerState& s) { key->write(s, value); });
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
  if (!layer || layer.get() == this) return;
  if (layer->superlayer_) layer->superlayer_->detach(layer);
  index = std::min(index, sublayers_.size());
  layer->superlayer_ = this;
  sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(index), layer);
  layer->setEngine(engine_);
  noteTreeChange();
  if (engine_) engine_->setNeedsDisplay();
}

void Layer::removeFromSuperlayer() {
  if (!superlayer_) return;
  auto self = shared_from_this();  // keeps this layer alive until the method ends
  superlayer_->detach(self);
}

void Layer::detach(const std::shared_ptr<Layer>& layer) {
  auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
  if (it == sublayers_.end()) return;
  sublayers_.erase(it);
  layer->superlayer_ = nullptr;
  layer->setEngine(nullptr);
  noteTreeChange();
  if (engine_) engine_->setNeedsDisplay();
}

void Layer::makeRoot(LayerEngine* engine) {
  isRoot_ = true;
  setEngine(engine);
}

void Layer::setEngine(LayerEngine* engine) {
  if (engine_ == engine) return;
  if (engine_) engine_->forget(*this);
  engine_ = engine;
  shown_.reset();  // waiting animations begin now
  if (engine_) {
    double now = engine_->mediaTime();
    for (auto& r : animations_) {
      if (r.waitingForEngine) {
        r.begin = now;
        r.animation.beginTime = now;
        r.waitingForEngine = false;
      }
    }
    changedAnimations();
  }
  for (auto& sub : sublayers_) sub->setEngine(engine);
}

void Layer::addAnimation(LayerAnimation animation, std::string key) {
  detail::parseKeyPaths(animation);
  for (const auto& unknown : detail::unknownKeyPaths(animation)) {
    log().warning("animation of unknown layer key path \"{}\" shows nothing", unknown);
  }
  if (key.empty()) key = "#" + std::to_string(nextSequence());  // an unnamed animation is never replaced
  removeWhere([&](const Running& r) { return r.key == key; });
  if (!(engine_ && engine_->reduceMotion())) {
    Running r;
    r.key = std::move(key);
    r.duration = animation.duration > 0 ? animation.duration : LayerAnimation::kDefaultDuration;
    r.sequence = nextSequence();
    r.waitingForEngine = animation.beginTime == 0 && !engine_;
    if (animation.beginTime == 0 && engine_) animation.beginTime = engine_->mediaTime();
    r.begin = animation.beginTime;
    if (animation.kind == LayerAnimation::Kind::fade) r.fadeFrom = contentsBefore_;
    r.completions = detail::openCompletionGroups();
    r.animation = std::move(animation);
    animations_.push_back(std::move(r));
    shown_.reset();
  }
  changedAnimations();
  LayerTransaction::flush();
}

void Layer::removeAnimation(std::string_view key) {
  removeWhere([&](const Running& r) { return r.key == key; });
  changedAnimations();
  LayerTransaction::flush();
}

void Layer::removeAllAnimations() {
  removeWhere([](const Running&) { return true; });
  changedAnimations();
  LayerTransaction::flush();
}

void Layer::removeRunning(std::uint64_t sequence) {
  removeWhere([&](const Running& r) { return r.sequence == sequence; });
  changedAnimations();
}

void Layer::removeWhere(const std::function<bool(const Running&)>& match) {
  shown_.reset();
  // Taken out first, released after: a completion that becomes due sees a consistent layer.
  std::vector<Running> taken;
  for (auto it = animations_.begin(); it != animations_.end();) {
    if (match(*it)) {
      taken.push_back(std::move(*it));
      it = animations_.erase(it);
    } else {
      ++it;
    }
  }
}

void Layer::changedAnimations() {
  noteTreeChange();
  if (engine_) engine_->animationsChanged(*this);
}

const LayerAnimation* Layer::animation(std::string_view key) const {
  for (const auto& r : animations_) {
    if (r.key == key) return &r.animation;
  }
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& r : animations_) keys.push_back(r.key);
  return keys;
}

double Layer::currentTime() const { return engine_ ? engine_->mediaTime() : 0; }

LayerState Layer::presentation() const { return presentationAt(currentTime()); }

namespace {
void collectPresentation(const Layer& layer, double time, std::vector<LayerState>& out) {
  out.push_back(layer.presentationAt(time));
  for (const auto& sub : layer.sublayers()) collectPresentation(*sub, time, out);
}
}  // namespace

std::vector<LayerState> Layer::treePresentationAt(double time) const {
  std::vector<LayerState> shown;
  collectPresentation(*this, time, shown);
  return shown;
}

namespace {
std::uint64_t workedOut = 0;
}  // namespace

std::uint64_t Layer::presentationsWorkedOut() { return workedOut; }

double Layer::presentationScale() const {
  // Only animations moving in whole device pixels need the scale the tree is shown at.
  const bool stepped = std::ranges::any_of(animations_, [](const Running& r) { return r.animation.pixelTravel.has_value(); });
  return stepped ? top().sight().pixelsPerPoint : 0;
}

const LayerState* Layer::presentationKeptAt(double time) const {
  return shown_ && shown_->time == time && shown_->pixelsPerPoint == presentationScale() ? &shown_->state : nullptr;
}

LayerState Layer::presentationAt(double time) const {
  const double pixelsPerPoint = presentationScale();
  if (shown_ && shown_->time == time && shown_->pixelsPerPoint == pixelsPerPoint) return shown_->state;
  if (animations_.empty()) {
    LayerState state = model_;
    state.fadeFrom = nullptr;
    state.fadeProgress = 1;
    return state;
  }
  ++workedOut;
  // Worked out where it is kept.
  LayerState& state = shown_.emplace(time, pixelsPerPoint, model_).state;
  state.fadeFrom = nullptr;
  state.fadeProgress = 1;
  for (const auto& r : animations_) {
    if (r.waitingForEngine) continue;
    detail::applyAnimation(r.animation, r.begin, r.duration, time, model_, state, pixelsPerPoint);
    if (r.animation.kind == LayerAnimation::Kind::fade && state.fadeProgress < 1) state.fadeFrom = r.fadeFrom;
  }
  return state;
}

}  // namespace vorbel
