#pragma once
// How a machine's memory divides into app, kernel (the kernel's own memory, which cannot be
// paged out), compressed, cached and free, as one stacked bar: the value model, the segment
// layout and each part's pattern. The desktop memory widget draws the same bar with these three
// pieces.
#include "Platform/ViewKit/Canvas.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct Tile22MemoryBreakdownModel {
  enum class Part { app, wired, compressed, cached, free };
  static constexpr std::array<Part, 5> allParts{Part::app, Part::wired, Part::compressed, Part::cached, Part::free};
  static const std::string& title(Part part);  // "App", "Kernel", "Compressed", "Cached", "Free"

  struct PartValue {
    Part part = Part::app;
    std::uint64_t bytes = 0;
    std::string gigabytes;  // the memory text's number, without its unit
    bool operator==(const PartValue&) const = default;
  };

  std::optional<std::string> total;  // "16 GB"
  // None without a reading, else the parts in order, kernel and compressed only when they hold
  // something.
  std::vector<PartValue> parts;
  std::string emptyText = "No memory data";

  explicit Tile22MemoryBreakdownModel(const std::optional<MemoryStats>& memory);
  // A live entry's reading; "Offline" in place of the bar for an offline machine.
  explicit Tile22MemoryBreakdownModel(const MachineEntry& entry);
  bool operator==(const Tile22MemoryBreakdownModel&) const = default;
};

struct Tile22Segment {
  Tile22MemoryBreakdownModel::Part part;
  double start = 0;
  double end = 0;
  bool operator==(const Tile22Segment&) const = default;
};

// The parts with bytes side by side over `width`, each as wide as its share of their sum after
// `gap` between neighbours; parts of 0 bytes get no segment and take no gap.
std::vector<Tile22Segment> tile22Segments(const std::vector<Tile22MemoryBreakdownModel::PartValue>& parts,
                                          double width, double gap);

// A part's look inside `rect`, clipped to it: app plain, wired and cached hatched at 45° (the
// hatch counted from the context's origin, so neighbours join up), compressed striped from the
// rectangle's own left edge, free faint.
void tile22DrawPattern(Tile22MemoryBreakdownModel::Part part, const Rect& rect, GraphicsContext& context);

}  // namespace vorbel
