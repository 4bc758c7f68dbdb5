#pragma once
// The part of a chart that moves with its machine's newest sample (the slide, the dot riding
// it), made from the instant that sample was heard. Where the chart keeps the instant apart in
// its holder, the part reads it there: a sample that leaves the chart's drawing as it was (a flat
// line over the shortest range) then makes only this part again, and the rest of the chart stays.
#include "MonitorUI/Charts/ChartNewestTime.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace vorbel {

struct HeardAtPart {
  std::optional<Instant> heardAt;                 // the instant, where no holder keeps it
  std::shared_ptr<const ChartNewestTime> holder;  // where the chart keeps it apart; none: `heardAt`
  std::function<View(std::optional<Instant>)> content;

  View body() const { return content(holder ? holder->heardAt() : heardAt); }
};

}  // namespace vorbel
