#pragma once
// How a view comes in and goes out when an animated change inserts or removes it: fading, or
// sliding in from (and out to) an edge by its own size.
#include "Platform/ViewKit/Geometry.h"

namespace vorbel {

struct ViewTransition {
  enum class Kind { opacity, move };
  Kind kind = Kind::opacity;
  Edge edge = Edge::leading;
  bool operator==(const ViewTransition&) const = default;

  static ViewTransition opacity() { return {Kind::opacity}; }
  static ViewTransition move(Edge edge) { return {Kind::move, edge}; }
};

}  // namespace vorbel
