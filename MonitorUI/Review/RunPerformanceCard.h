#pragma once
// The dropdown's card of local AI performance: the progress of a followed recorder folder, the
// selected recorded request against its warm range, or the runners working on this Mac now, in
// that order; nothing when none applies.
#include "MonitorModel/Review/RunReview.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineEntry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

// A request's decode rate as "41.8 tok/s", or "Speed unavailable".
std::string speedText(const RecordedRequest& request);
// The same rate's number alone ("41.8"), or an en dash.
std::string speedFigure(const RecordedRequest& request);

struct RunPerformanceCard {
  enum class Variant { following, request, liveRunners };
  enum class Style { body, caption, subheadline };
  struct Line {
    std::string text;
    Style style = Style::body;
    bool operator==(const Line&) const = default;
  };
  struct Content {
    Variant variant = Variant::following;
    std::string label;
    std::string symbol;
    std::vector<Line> lines;
    bool hasDetailButton = false;
    bool operator==(const Content&) const = default;
  };

  RunReview* review = nullptr;
  std::optional<MachineEntry> entry;
  std::function<void()> detail;

  // What the card shows now; none when it shows nothing.
  std::optional<Content> content() const;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
