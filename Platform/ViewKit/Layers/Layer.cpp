/*
 * Turns changes to a layer's model, sublayers and animations into marks on the top of its tree and
 * calls to the engine, and works out what shows at a given time. Setters funnel into modify, which
 * may add implicit animations, while animations leave through removeWhere and are reported by
 * changedAnimations. The last presentation worked out stays in shown_, which is dropped whenever
 * model_ or animations_ changes, so new code that touches either must drop it too. The engine
 * pointer passes down the tree through setEngine, and layer time is read from it.
 */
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

// One counter serves all trees, so equal stamps mean the same change of the same top. It starts at
// 1, leaving 0 to a layer that was never stamped.
std::uint64_t nextChangeStamp() {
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

// The constructor is private, so std::make_shared can't reach it. A layer must be owned by a
// shared_ptr, because removeFromSuperlayer calls shared_from_this.
std::shared_ptr<Layer> Layer::make() { return std::shared_ptr<Layer>(new Layer()); }

// Sublayers may outlive this layer through other owners, so each is made the top of its own tree
// and loses the engine before the raw pointer to this layer dangles.
Layer::~Layer() {
  if (engine_) engine_->forget(*this);
  for (auto& sub : sublayers_) {
    sub->superlayer_ = nullptr;
    sub->stampAsNewTop();
    sub->setEngine(nullptr);
  }
}

void Layer::modify(const std::function<void(LayerState&)>& change) {
  // Each animatable value that changes animates from what is on screen.
  const bool implicit = engine_ && !isRoot_ && !LayerTransaction::actionsDisabled() && !engine_->reduceMotion();
  // Both are copies taken before the change: the old model tells which values changed, and the
  // presentation tells where their animations start.
  std::optional<LayerState> before, shown;
  if (implicit) {
    before = model_;
    shown = presentation();
  }
  // Remembered only when the picture itself changes, for a fade added afterwards: addAnimation
  // takes contentsBefore_ as the picture to fade from, so new contents must be set before their
  // fade is added.
  const LayerImage contents = model_.contents;
  change(model_);
  shown_.reset();
  if (model_.contents != contents) contentsBefore_ = contents;
  if (implicit) addImplicitAnimations(*before, *shown);
  noteTreeChange();
  if (engine_) engine_->setNeedsDisplay();
}

bool Layer::modifyUnless(bool alreadySet, const std::function<void(LayerState&)>& change) {
  if (alreadySet) return false;
  modify(change);
  return true;
}

// The stamp moves at every change, but the handler runs only as treeChanged_ goes from false to
// true. Two changes before takeTreeChanges give two stamps and one call.
void Layer::noteTreeChange() {
  Layer* top = this;
  while (top->superlayer_) top = top->superlayer_;
  top->changeStamp_ = nextChangeStamp();
  if (!std::exchange(top->treeChanged_, true) && top->onTreeChange_) top->onTreeChange_();
}

// Without a new stamp an old answer could pass as current: a layer that cached its drawing order
// as a top at stamp 5, then changed inside another tree, would still carry stamp 5 when detached
// and match the stale cache.
void Layer::stampAsNewTop() { changeStamp_ = nextChangeStamp(); }

// Each layer caches its own answer under the top's stamp, so a change anywhere in the tree makes
// all of them stale. Model z counts, not the animated one, and equal values are in order: 0, 0, 1
// passes, 0, 1, 0 does not.
bool Layer::listsInDrawingOrder() const {
  const std::uint64_t stamp = top().changeStamp_;
  if (!inDrawingOrder_ || inDrawingOrder_->first != stamp) {
    const bool inOrder = std::ranges::all_of(sublayers_, [](const auto& sub) { return sub->listsInDrawingOrder(); }) &&
                         std::ranges::is_sorted(sublayers_, {}, [](const auto& sub) { return sub->model_.zPosition; });
    inDrawingOrder_.emplace(stamp, inOrder);
  }
  return inDrawingOrder_->second;
}

bool Layer::treeHasAnimations() const {
  if (hasAnimations()) return true;
  for (const auto& sub : sublayers_)
    if (sub->treeHasAnimations()) return true;
  return false;
}

// Differs from treeHasAnimations in leaving out animations that have reached their end but are not
// yet removed.
bool Layer::treeAnimatesAt(double time) const {
  for (const auto& running : animations_)
    if (!running.hasEnded(time)) return true;
  for (const auto& sub : sublayers_)
    if (sub->treeAnimatesAt(time)) return true;
  return false;
}

// shown_ can stay here: its readers compare the scale it was worked out at with the present one.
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

// What changed is judged between the two models, but the animation starts from the screen. If
// opacity is on its way to 1 and shows 0.4 when set to 0, it runs from 0.4 to 0. Using the path as
// key makes it replace an animation already running under that name.
void Layer::addImplicitAnimations(const LayerState& before, const LayerState& shown) {
  for (std::string_view name : kImplicitKeys) {
    // Dereferenced unchecked below, so each name in kImplicitKeys must be one that parse knows.
    auto key = LayerKeyPath::parse(name);
    LayerValue now = key->read(model_);
    if (key->read(before) == now) continue;
    auto a = LayerAnimation::basic(std::string(name), key->read(shown), now, LayerTransaction::animationDuration())
                 .timed(TimingCurve::standard());
    addAnimation(std::move(a), std::string(name));
  }
}

// Size and position change in one modify, so the tree is never marked with only half of the new
// frame. The origin of the bounds is left alone.
bool Layer::setFrame(const Rect& frame) {
  const Point position = model_.positionForFrame(frame);
  return modifyUnless(model_.bounds.size == frame.size && model_.position == position, [&](LayerState& s) {
    s.bounds.size = frame.size;
    s.position = position;
  });
}
bool Layer::setBounds(const Rect& bounds) { return assign(&LayerState::bounds, bounds); }
bool Layer::setPosition(Point position) { return assign(&LayerState::position, position); }
bool Layer::setAnchorPoint(Point anchor) { return assign(&LayerState::anchorPoint, anchor); }
bool Layer::setZPosition(double z) { return assign(&LayerState::zPosition, z); }
bool Layer::setTransform(const LayerTransform& transform) { return assign(&LayerState::transform, transform); }
bool Layer::setOpacity(double opacity) { return assign(&LayerState::opacity, opacity); }
bool Layer::setHidden(bool hidden) { return assign(&LayerState::hidden, hidden); }
bool Layer::setCornerRadius(double radius) { return assign(&LayerState::cornerRadius, radius); }
bool Layer::setMasksToBounds(bool masks) { return assign(&LayerState::masksToBounds, masks); }
bool Layer::setBackgroundColor(std::optional<Color> color) { return assign(&LayerState::backgroundColor, color); }
bool Layer::setBorder(double width, std::optional<Color> color) {
  return modifyUnless(model_.borderWidth == width && model_.borderColor == color, [&](LayerState& s) {
    s.borderWidth = width;
    s.borderColor = color;
  });
}
bool Layer::setContents(LayerImage image, double scale) {
  return modifyUnless(model_.contents == image && model_.contentsScale == scale, [&](LayerState& s) {
    s.contents = std::move(image);
    s.contentsScale = scale;
  });
}
bool Layer::setContentsGravity(ContentsGravity gravity) { return assign(&LayerState::contentsGravity, gravity); }
bool Layer::setContentsOnWholePixels(bool whole) { return assign(&LayerState::contentsOnWholePixels, whole); }
bool Layer::setBlurRadius(std::optional<double> radius) { return assign(&LayerState::blurRadius, radius); }
// Unlike the setters this doesn't compare first: writing the value already there still marks the
// tree changed and asks for a display.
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
  // Clamped after the detach, so the index counts the list without the layer. Moving A in A, B, C
  // to index 3 finds two sublayers left, clamps to 2 and gives B, C, A.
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

// The reference must not be the element of sublayers_ itself, since the erase would destroy it
// while it is still used below. Both callers pass a pointer of their own.
void Layer::detach(const std::shared_ptr<Layer>& layer) {
  auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
  if (it == sublayers_.end()) return;
  sublayers_.erase(it);
  layer->superlayer_ = nullptr;
  layer->stampAsNewTop();
  layer->setEngine(nullptr);
  noteTreeChange();
  if (engine_) engine_->setNeedsDisplay();
}

void Layer::makeRoot(LayerEngine* engine) {
  isRoot_ = true;
  setEngine(engine);
}

// Returning early skips the whole subtree, which relies on sublayers having the same engine as
// their superlayer. Only animations still waiting get a begin time here; those already begun keep
// theirs.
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

// Under reduced motion the animation is not added, but one running under the same key is still
// removed, so the layer shows its model at once.
void Layer::addAnimation(LayerAnimation animation, std::string key) {
  detail::parseKeyPaths(animation);
  for (const auto& unknown : detail::unknownKeyPaths(animation)) {
    log().warning("animation of unknown layer key path \"{}\" shows nothing", unknown);
  }
  // The name and the sequence draw on the same counter: if the last number was 6, the key is "#7"
  // and the animation's sequence 8.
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
    // Held by the running entry, so the groups are let go when removeWhere releases it.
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

// Matched by sequence and not by key, so a number kept from a replaced animation can't remove its
// successor.
void Layer::removeRunning(std::uint64_t sequence) {
  removeWhere([&](const Running& r) { return r.sequence == sequence; });
  changedAnimations();
}

// Those that stay keep their order, which counts because presentationRefAt applies them one after
// another.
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

// Callers come here even when nothing matched, so removing an unknown key also marks the tree
// changed.
void Layer::changedAnimations() {
  noteTreeChange();
  if (engine_) engine_->animationsChanged(*this);
}

// Points into animations_, so it is good only until an animation is added or removed.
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

LayerValueSet Layer::movedValues() const {
  LayerValueSet moved = 0;
  for (const auto& running : animations_) moved |= detail::animatedValues(running.animation);
  return moved;
}

double Layer::currentTime() const { return engine_ ? engine_->mediaTime() : 0; }

LayerState Layer::presentation() const { return presentationAt(currentTime()); }

namespace {
void collectPresentation(const Layer& layer, double time, std::vector<LayerState>& out) {
  out.push_back(layer.presentationRefAt(time));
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

// Never works anything out: a layer that shows its model gets null, as nothing is kept for it.
const LayerState* Layer::presentationKeptAt(double time) const {
  return shown_ && shown_->time == time && shown_->pixelsPerPoint == presentationScale() ? &shown_->state : nullptr;
}

LayerState Layer::presentationAt(double time) const { return presentationRefAt(time); }

// Times are compared exactly, so readers share the kept result only when they pass the very same
// value. With only opacity animated, the first time copies the whole model, and the next sets back
// just opacity before applying the animations.
const LayerState& Layer::presentationRefAt(double time) const {
  if (showsModel()) return model_;
  const double pixelsPerPoint = presentationScale();
  if (shown_ && shown_->time == time && shown_->pixelsPerPoint == pixelsPerPoint) return shown_->state;
  if (shown_) {
    // Worked out from this model with these animations at another time: only what they move is
    // set back to the model before they are applied again.
    shown_->time = time;
    shown_->pixelsPerPoint = pixelsPerPoint;
    shown_->state.assignIn(model_, shown_->moved);
  } else {
    shown_.emplace(time, pixelsPerPoint, model_, movedValues());
  }
  LayerState& state = shown_->state;
  // Cleared each time, so neither the model's fade nor one from an earlier time shows through.
  state.fadeFrom = nullptr;
  state.fadeProgress = 1;
  if (animations_.empty()) return state;
  ++workedOut;
  for (const auto& r : animations_) {
    // Until the layer joins an engine such an animation has no real begin time, so the model
    // shows.
    if (r.waitingForEngine) continue;
    detail::applyAnimation(r.animation, r.begin, r.duration, time, model_, state, pixelsPerPoint);
    if (r.animation.kind == LayerAnimation::Kind::fade && state.fadeProgress < 1) state.fadeFrom = r.fadeFrom;
  }
  return state;
}

}  // namespace vorbel
