#pragma once
// A picture kept as a flat image that is rendered again only when a caller-given key (or the
// colour scheme) changes, cross-fading from the old image to the new one. Updates under the same
// key leave the image untouched.
#include "MonitorUI/Charts/ViewPicture.h"
#include "Platform/ViewKit/Layers/LayerHost.h"

#include <concepts>
#include <functional>
#include <memory>
#include <typeinfo>

namespace vorbel {

// A key of any comparable type with the colour scheme its picture was rendered in.
class LiveSwapKey {
 public:
  template <std::equality_comparable K>
  static LiveSwapKey of(K key, ColorScheme scheme) {
    return LiveSwapKey(std::make_shared<const K>(std::move(key)), typeid(K), scheme,
                       [](const void* a, const void* b) { return *static_cast<const K*>(a) == *static_cast<const K*>(b); });
  }
  bool operator==(const LiveSwapKey& other) const {
    return scheme_ == other.scheme_ && *type_ == *other.type_ && equal_(value_.get(), other.value_.get());
  }

 private:
  using Equal = bool (*)(const void*, const void*);
  LiveSwapKey(std::shared_ptr<const void> value, const std::type_info& type, ColorScheme scheme, Equal equal)
      : value_(std::move(value)), type_(&type), scheme_(scheme), equal_(equal) {}
  std::shared_ptr<const void> value_;
  const std::type_info* type_;
  ColorScheme scheme_;
  Equal equal_;
};

class LiveSwapView final : public LayerHostView {
 public:
  static constexpr double fadeSeconds = 0.3;
  using Draw = std::function<LayerImage(double scale)>;

  LiveSwapView();
  // Takes the newest drawing; renders it only for a new key, fading when a picture was shown.
  void update(const LiveSwapKey& key, Draw draw, double scale);
  // Renders the stored drawing again (after a change of scale), without a fade.
  void redraw(double scale);
  void layout() override;

  const Layer& picture() const { return *picture_; }

 private:
  std::shared_ptr<Layer> picture_ = Layer::make();
  std::optional<LiveSwapKey> shown_;
  Draw draw_;
  double scale_ = 0;
};

template <std::equality_comparable Key>
View LiveSwap(Key key, std::function<View()> content) {
  return LayerHost<LiveSwapView>([] { return std::make_unique<LiveSwapView>(); },
                                 [key, content](LiveSwapView& view, const EnvironmentValues& env) {
                                   auto picture = std::make_shared<ViewPicture>();
                                   view.update(LiveSwapKey::of(key, env.colorScheme),
                                               [content, env, picture](double scale) {
                                                 return picture->render(content(), env, std::nullopt, scale);
                                               },
                                               env.displayScale);
                                 });
}

}  // namespace vorbel
