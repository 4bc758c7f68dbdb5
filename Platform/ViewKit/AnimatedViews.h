#pragma once
// Animated view changes, as free functions (View::animation, View::animatesMoves and
// View::transition are the same): they run on the window's layer engine (LayerEngineKey in the
// environment), so they share its clock, its frame driver and its reduce-motion setting.
//   - animation(view, animation, value): when `value` differs from the last evaluation's, the
//     view moves from where it is shown to its new frame over `animation`;
//   - changes taken in with withAnimation (an update, or state and observed models written
//     inside it) move such views, and those marked with animatesMoves, with its animation;
//   - transition(view, ViewTransition::opacity() or move(edge)): a view inserted by an animated
//     change fades in or slides in from that edge; one removed by an animated change fades or
//     slides out, drawn until the transition ends.
// A view that moves is laid out where it is shown, at the size shown, every frame; its
// container keeps its new frame. Without an engine in the environment, or with reduce motion
// on, changes jump. A removed view runs its transition when it, or the one view it wraps (and
// so on), has one.
#include "Platform/ViewKit/Animation/Transaction.h"
#include "Platform/ViewKit/Animation/ViewTransition.h"
#include "Platform/ViewKit/View.h"

#include <optional>

namespace vorbel {

template <class T>
View animation(const View& content, std::optional<Animation> animation, T value) {
  return content.animation(std::move(animation), std::move(value));
}

// A view that moves only with the animated changes (withAnimation) around it.
inline View animatesMoves(const View& content) { return content.animatesMoves(); }

inline View transition(const View& content, ViewTransition t) { return content.transition(t); }

}  // namespace vorbel
