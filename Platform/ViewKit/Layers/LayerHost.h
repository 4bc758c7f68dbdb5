#pragma once
// A view that shows a layer tree: the stand-in for a layer-backed platform view embedded in
// the view tree. The host makes one LayerHostView per identity, calls `update` on every
// evaluation (with the environment), keeps the view's layer the size of the view (origin top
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
#include <functional>
#include <memory>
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
  LayerEngine* engine() const { return layer_->engine(); }
  // Runs after the view's size changed, before it is drawn at the new size.
  virtual void layout() {}

 private:
  friend class LayerHostAccess;
  std::shared_ptr<Layer> layer_ = Layer::make();
};

namespace detail {
using MakeHostView = std::function<std::unique_ptr<LayerHostView>()>;
using UpdateHostView = std::function<void(LayerHostView&, const EnvironmentValues&)>;
View makeLayerHost(MakeHostView make, UpdateHostView update);
}  // namespace detail

template <std::derived_from<LayerHostView> V>
View LayerHost(std::function<std::unique_ptr<V>()> make, std::function<void(V&, const EnvironmentValues&)> update) {
  return detail::makeLayerHost([make = std::move(make)] { return std::unique_ptr<LayerHostView>(make()); },
                               [update = std::move(update)](LayerHostView& v, const EnvironmentValues& env) {
                                 update(static_cast<V&>(v), env);
                               });
}

// The host views living in a view graph now, in the order they appeared.
std::vector<LayerHostView*> liveLayerHosts(const ViewGraph& graph);
// The host views living in all view graphs (none are left once every graph is gone).
std::size_t liveLayerHostCount();
// How many of them are of type V (or derive from it).
template <class V>
std::size_t countLiveHosts(const ViewGraph& graph) {
  std::size_t n = 0;
  for (LayerHostView* v : liveLayerHosts(graph)) n += dynamic_cast<V*>(v) != nullptr;
  return n;
}

}  // namespace vorbel
