#pragma once
// A layer: a rectangle of model values (LayerState) with sublayers and keyed explicit
// animations. The model holds where a layer ends up; the presentation, computed at the
// engine's current time, is what is on screen mid-animation. A layer in a tree whose root
// belongs to a LayerEngine takes its time from that engine; changes to it make the engine
// draw a frame. Main thread only.
//
//   auto bar = Layer::make();
//   root->addSublayer(bar);
//   LayerTransaction tx;
//   tx.setDisableActions();
//   bar->setFrame(newFrame);                         // the model jumps at once...
//   bar->addAnimation(LayerAnimation::basic("bounds", oldBounds, bar->bounds(), 0.45), "level");
//                                                    // ...and the animation shows the way there
#include "Platform/ViewKit/Layers/LayerAnimation.h"
#include "Platform/ViewKit/Layers/LayerState.h"
#include "Platform/ViewKit/Layers/LayerTransaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorbel {

class LayerEngine;

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static std::shared_ptr<Layer> make();
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // Model values. Every change goes through modify(); while actions are enabled (see
  // LayerTransaction) a change of an animatable value on a layer that is not a root animates
  // implicitly from the value on screen, under the key path's name.
  const LayerState& model() const { return model_; }
  void modify(const std::function<void(LayerState&)>& change);

  // The setters answer whether the model changed: setting the values it has changes nothing,
  // neither marking the tree changed nor starting or ending an animation.
  Rect frame() const { return model_.frame(); }
  Rect bounds() const { return model_.bounds; }
  Point position() const { return model_.position; }
  bool setFrame(const Rect& frame);
  bool setBounds(const Rect& bounds);
  bool setPosition(Point position);
  bool setAnchorPoint(Point anchor);
  bool setZPosition(double z);
  bool setTransform(const LayerTransform& transform);
  bool setOpacity(double opacity);
  bool setHidden(bool hidden);
  bool setCornerRadius(double radius);
  bool setMasksToBounds(bool masks);
  bool setBackgroundColor(std::optional<Color> color);
  bool setBorder(double width, std::optional<Color> color);
  bool setContents(LayerImage image, double scale);
  bool setContentsGravity(ContentsGravity gravity);
  bool setContentsOnWholePixels(bool whole);
  bool setBlurRadius(std::optional<double> radius);
  // Any value by key path (a value of the wrong kind is ignored).
  void setValue(std::string_view keyPath, const LayerValue& value);

  // The tree.
  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  // Adds `layer` on top of the sublayers (taking it from any other superlayer first).
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
  void removeFromSuperlayer();
  LayerEngine* engine() const { return engine_; }
  bool isRoot() const { return isRoot_; }
  // On a tree's top layer: whether any layer of the tree changed, gained or lost a sublayer,
  // or an animation was added or ended since the last call (the area is to be drawn again).
  bool takeTreeChanges() { return std::exchange(treeChanged_, false); }
  // The same, leaving it to be taken.
  bool hasTreeChanges() const { return treeChanged_; }
  // On a tree's top layer: runs as the tree comes to have changes to take, once until they are
  // taken, so whoever takes them need not look at a tree with none.
  void setTreeChangeHandler(std::function<void()> handler) { onTreeChange_ = std::move(handler); }
  // Whether any layer of the tree below (this one included) has animations.
  bool treeHasAnimations() const;
  // Whether an animation of the tree has yet to end at `time` (media time).
  bool treeAnimatesAt(double time) const;
  // How a tree's top layer is shown, as its host tells: a tree out of sight asks its engine for
  // no frames but the ends of animations that a completion waits on; one in sight at a known scale (device pixels per point)
  // only for the frames that show its layers moved.
  struct Sight {
    bool shown = true;
    double pixelsPerPoint = 0;  // 0: not known
    bool operator==(const Sight&) const = default;
  };
  void setSight(Sight sight);
  const Sight& sight() const { return sight_; }
  // The top layer of the tree this layer is in.
  const Layer& top() const;
  // Whether every layer of the tree below (this one included) lists its sublayers in the order
  // they draw (ascending z). Kept until a layer of the tree changes.
  bool listsInDrawingOrder() const;

  // Explicit animations. A begin time of 0 becomes the current layer time (on a layer not yet
  // in an engine's tree: the time it joins one). An animation under a key that is in use
  // replaces the running one, whose transaction completion then no longer waits for it.
  void addAnimation(LayerAnimation animation, std::string key);
  void removeAnimation(std::string_view key);
  void removeAllAnimations();
  // The animation under `key` as it runs (begin time resolved), or null.
  const LayerAnimation* animation(std::string_view key) const;
  std::vector<std::string> animationKeys() const;
  bool hasAnimations() const { return !animations_.empty(); }
  // The values of its state its animations move (see detail::animatedValues).
  LayerValueSet movedValues() const;

  // The current layer time in seconds (0 outside an engine's tree).
  double currentTime() const;
  // What is on screen: the model with the animations applied, at the current time or at `time`.
  // A moving layer's is worked out once for a time and kept until the layer changes: a frame
  // follows it, then draws it band by band, at the same time.
  LayerState presentation() const;
  LayerState presentationAt(double time) const;
  // The same without a copy: a still layer's model, or a moving layer's presentation as kept.
  // Valid until the layer changes or a presentation at another time is worked out; a reader
  // that may work out others meanwhile (at a clock read since) copies a moving layer's.
  const LayerState& presentationRefAt(double time) const;
  // Whether what is on screen is the model at any time: no animation, no fade.
  bool showsModel() const { return animations_.empty() && !model_.fadeFrom && model_.fadeProgress == 1; }
  // The presentation at `time` when it was worked out and kept (see presentationAt), else null;
  // valid until the layer changes or a presentation at another time is worked out.
  const LayerState* presentationKeptAt(double time) const;
  // How many presentations of moving layers were worked out so far (main thread), for tests.
  static std::uint64_t presentationsWorkedOut();
  // What this layer and every layer below it show at `time`, this layer first, then each
  // sublayer's tree in order.
  std::vector<LayerState> treePresentationAt(double time) const;

  // Internal, for the engine.
  struct Running {
    std::string key;
    LayerAnimation animation;
    double begin = 0;
    double duration = 0;
    std::uint64_t sequence = 0;
    bool waitingForEngine = false;  // begin time resolves when the layer joins an engine
    LayerImage fadeFrom;            // a fade's picture to fade from
    detail::CompletionGroups completions;
    double end() const { return begin + duration; }
    bool hasEnded(double time) const { return time >= end() - detail::kTimeTolerance; }
  };
  const std::vector<Running>& runningAnimations() const { return animations_; }
  void makeRoot(LayerEngine* engine);
  // Removes the running animation with that sequence number (its completions may become due).
  void removeRunning(std::uint64_t sequence);
  // What the renderer keeps of this layer between frames (a blurred picture).
  std::shared_ptr<void>& renderCache() const { return renderCache_; }

 private:
  Layer() = default;
  void setEngine(LayerEngine* engine);
  void detach(const std::shared_ptr<Layer>& layer);
  void addImplicitAnimations(const LayerState& before, const LayerState& presentationBefore);
  // Changes the model through modify() unless `alreadySet`; whether it changed.
  bool modifyUnless(bool alreadySet, const std::function<void(LayerState&)>& change);
  template <class T>
  bool assign(T LayerState::*field, T value) {
    return modifyUnless(model_.*field == value, [&](LayerState& s) { s.*field = std::move(value); });
  }
  void removeWhere(const std::function<bool(const Running&)>& match);
  void changedAnimations();
  void noteTreeChange();
  // Marks this layer's tree as changed apart from any tree it was in (it became a top).
  void stampAsNewTop();
  // The scale a presentation is worked out at: the tree's when an animation moves in whole
  // device pixels, else 0.
  double presentationScale() const;

  LayerState model_;
  LayerImage contentsBefore_;  // what the contents were before their latest change
  std::vector<std::shared_ptr<Layer>> sublayers_;
  Layer* superlayer_ = nullptr;
  LayerEngine* engine_ = nullptr;
  bool isRoot_ = false;
  bool treeChanged_ = false;
  std::function<void()> onTreeChange_;
  // On a tree's top layer: a number no other tree's change had, taken at each change to it.
  std::uint64_t changeStamp_ = 0;
  // listsInDrawingOrder, as worked out at the top's change stamp.
  mutable std::optional<std::pair<std::uint64_t, bool>> inDrawingOrder_;
  Sight sight_;
  std::vector<Running> animations_;
  // The last presentation worked out with animations, for its time and scale (see presentationAt).
  // Kept only while the model and the animations stay as they were: a change to either lets it go.
  struct Shown {
    Shown(double time, double pixelsPerPoint, const LayerState& state, LayerValueSet moved)
        : time(time), pixelsPerPoint(pixelsPerPoint), state(state), moved(moved) {}
    double time;
    double pixelsPerPoint;
    LayerState state;
    LayerValueSet moved;  // the values the animations move, the only ones another time sets anew
  };
  mutable std::optional<Shown> shown_;
  mutable std::shared_ptr<void> renderCache_;
};

}  // namespace vorbel
