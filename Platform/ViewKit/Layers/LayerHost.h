#pragma once
// A view that shows a layer tree: the stand-in for a layer-backed platform view embedded in
// the view tree. The host makes one LayerHostView per identity, calls `update` on every
// evaluation (with the environment; a described host, only when its description or the
// environment's drawn values changed), keeps the view's layer the size of the view (origin top
// left, y down) and draws the layer tree where the view is. The layers take their time from
// the LayerEngine in the environment (LayerEngineKey), which the window sets; without one the
// layers show their model values.
//
//   struct BarView : LayerHostView { std::shared_ptr<Layer> fill = Layer::make(); ... };
//   View bar = LayerHost<BarView>([] { return std::make_unique<BarView>(); },
//                                 [fill](BarView& v, const EnvironmentValues&) { v.show(fill); });
//   countLiveHosts<BarView>(graph);  // the probe self-checks use
#include "Platform/ViewKit/Layers/LayerEngine.h"
#include "Platform/ViewKit/View.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class ViewGraph;

// The layer engine (the window's compositor) the layers of hosted views take time from.
struct LayerEngineKey {
  using Value = LayerEngine*;
  static Value defaultValue() { return nullptr; }
};

class LayerHostView {
 public:
  virtual ~LayerHostView() = default;
  // The view's own layer; its bounds are the view's size.
  Layer& layer() const { return *layer_; }
  Size size() const { return layer_->bounds().size; }
  // The size the layout gave the view before its edges were cut to whole pixels: what a view
  // that repeats the layout of a text beneath it measures against. Its size, until laid out.
  Size exactSize() const { return exactSize_.value_or(size()); }
  LayerEngine* engine() const { return layer_->engine(); }
  // Runs after the view's size changed, before it is drawn at the new size.
  virtual void layout() {}
  // Runs each time its layers are about to be drawn into the window: a view that put off
  // making its layers' contents while out of sight (`layer().sight()`) makes them now.
  virtual void willDraw() {}

 private:
  friend class LayerHostAccess;
  std::shared_ptr<Layer> layer_ = Layer::make();
  std::optional<Size> exactSize_;
};

namespace detail {
using MakeHostView = std::function<std::unique_ptr<LayerHostView>()>;
using UpdateHostView = std::function<void(LayerHostView&, const EnvironmentValues&)>;
// What a host shows, compared by value; absent, a host never equals another.
struct HostDescription {
  std::shared_ptr<const void> value;
  const void* type = nullptr;
  bool (*equal)(const void*, const void*) = nullptr;

  bool operator==(const HostDescription& o) const {
    return value && o.value && type == o.type && (value == o.value || equal(value.get(), o.value.get()));
  }
  template <std::equality_comparable D>
  static HostDescription of(std::shared_ptr<const D> description) {
    static const char tag = 0;
    return {std::move(description), &tag,
            [](const void* a, const void* b) { return *static_cast<const D*>(a) == *static_cast<const D*>(b); }};
  }
};
View makeLayerHost(MakeHostView make, UpdateHostView update, HostDescription description = {});
}  // namespace detail

template <std::derived_from<LayerHostView> V>
View LayerHost(std::function<std::unique_ptr<V>()> make, std::function<void(V&, const EnvironmentValues&)> update) {
  return detail::makeLayerHost([make = std::move(make)] { return std::unique_ptr<LayerHostView>(make()); },
                               [update = std::move(update)](LayerHostView& v, const EnvironmentValues& env) {
                                 update(static_cast<V&>(v), env);
                               });
}

// A host described by a value: one equal to the last it was given shows the same, so it is
// neither updated nor laid out again (until the environment's drawn values change). `make`
// and `update` take the description.
template <std::derived_from<LayerHostView> V, std::equality_comparable D>
View LayerHost(D description, std::function<std::unique_ptr<V>(const D&)> make,
               std::function<void(V&, const D&, const EnvironmentValues&)> update) {
  auto value = std::make_shared<const D>(std::move(description));
  return detail::makeLayerHost(
      [make = std::move(make), value] { return std::unique_ptr<LayerHostView>(make(*value)); },
      [update = std::move(update), value](LayerHostView& v, const EnvironmentValues& env) {
        update(static_cast<V&>(v), *value, env);
      },
      detail::HostDescription::of(value));
}

// The host views living in a view graph now, in the order they appeared.
std::vector<LayerHostView*> liveLayerHosts(const ViewGraph& graph);
// The host views living in all view graphs (none are left once every graph is gone).
std::size_t liveLayerHostCount();
// How many layer states the hosts' frames have worked out so far (main thread): a frame of a
// tree that did not change works out only its animating layers.
std::uint64_t layerStatesWorkedOutByFrames();
// How many of them are of type V (or derive from it).
template <class V>
std::size_t countLiveHosts(const ViewGraph& graph) {
  std::size_t n = 0;
  for (LayerHostView* v : liveLayerHosts(graph)) n += dynamic_cast<V*>(v) != nullptr;
  return n;
}

}  // namespace vorbel
