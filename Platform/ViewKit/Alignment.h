/*
 * Small constant-expression values that pick a position on each axis. An Alignment joins one
 * horizontal with one vertical choice, and its named functions are shorthands for pairs of edges
 * and centres.
 */
#pragma once
// Alignment guides: where children line up inside stacks, frames and overlays.
namespace vorbel {

enum class HorizontalAlignment { leading, center, trailing };
// The two baseline cases have no shorthand in Alignment, so a pair using one is spelled out,
// horizontal first.
enum class VerticalAlignment { top, center, bottom, firstTextBaseline, lastTextBaseline };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;
  bool operator==(const Alignment&) const = default;

  // The empty braces take the member defaults, so changing those defaults would also change this
  // result.
  static constexpr Alignment center() { return {}; }
  static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
  static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
  static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
  static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
  static constexpr Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
  static constexpr Alignment bottomLeading() { return {HorizontalAlignment::leading, VerticalAlignment::bottom}; }
  static constexpr Alignment bottomTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::bottom}; }
};

}  // namespace vorbel
