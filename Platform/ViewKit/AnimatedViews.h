#pragma once
// Animated view changes, run on the window's layer engine (LayerEngineKey in the environment),
// so they share its clock, its frame driver and its reduce-motion setting:
//   - animation(view, animation, value): when `value` differs from the last evaluation's, the
//     view moves from where it was drawn to its new place over `animation`;
//   - an update and layout run inside withAnimation move such views (and those marked with
//     animatesMoves) with the transaction's animation;
//   - transition(view, ViewTransition::opacity() or move(edge)): a view inserted by an animated
//     change fades in or slides in from that edge.
// Views move as a whole (their drawn position); sizes take their new value at once. Without an
// engine in the environment, or with reduce motion on, changes jump.
#include "Platform/ViewKit/Animation/Transaction.h"
#include "Platform/ViewKit/View.h"

#include <memory>
#include <optional>

namespace vorbel {

struct ViewTransition {
  enum class Kind { opacity, move };
  Kind kind = Kind::opacity;
  Edge edge = Edge::leading;
  bool operator==(const ViewTransition&) const = default;

  static ViewTransition opacity() { return {Kind::opacity}; }
  static ViewTransition move(Edge edge) { return {Kind::move, edge}; }
};

namespace detail {
View makeAnimationModifier(const View& content, std::optional<Animation> animation, std::shared_ptr<const void> value,
                           bool (*same)(const void*, const void*));
}  // namespace detail

template <class T>
View animation(const View& content, std::optional<Animation> animation, T value) {
  return detail::makeAnimationModifier(content, std::move(animation), std::make_shared<const T>(std::move(value)),
                                       detail::sameValues<T>());
}

// A view that moves only with the animated changes (withAnimation) around it.
View animatesMoves(const View& content);

View transition(const View& content, ViewTransition transition);

}  // namespace vorbel
