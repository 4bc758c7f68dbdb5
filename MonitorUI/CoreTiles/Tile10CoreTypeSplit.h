#pragma once
// How the CPU's load divides between its kinds of cores over the last five minutes: stacked
// bands (the first kind solid, the second hatched, a third crossed) beside a legend of each
// kind's share now. A share is a kind's summed load over the count of all cores, so the shares
// add up to the CPU load.
#include "Platform/ViewKit/Canvas.h"
#include "ZidedezUzar/Board/MachineEntry.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"
#include "ZidedezUzar/Snapshot/StatText.h"

#include <memory>
#include <optional>
#include <vector>

namespace vorbel {

class HistoryStore;
struct LiveSlideStrip;

using ShareSeries = std::vector<std::optional<double>>;

struct Tile10CoreTypeSplitModel {
  struct Kinds {
    CoreType fast = CoreType::superCore;
    CoreType slow = CoreType::performanceCore;
    std::optional<CoreType> third;
    bool operator==(const Kinds&) const = default;
  };

  Kinds kinds;
  ShareSeries fastShare;
  ShareSeries middle;  // fast plus slow; only with a third kind
  ShareSeries total;
  StatText fastNow = StatText::missing();
  StatText slowNow = StatText::missing();
  StatText thirdNow = StatText::missing();
  StatText totalNow = StatText::missing();
  bool hasCoreClasses = false;

  // The kinds of the entry's current cores, else of its chip; none for fewer than two.
  static std::optional<Kinds> kindsOf(const MachineEntry& entry);
  static Tile10CoreTypeSplitModel make(const ShareSeries& fast, const ShareSeries& slow, const ShareSeries& third,
                                       const std::vector<CoreStats>& cores, const Kinds& kinds, bool hasCoreClasses);
  // A kind's share now as a whole percent of all cores.
  static long percentNow(CoreType kind, const std::vector<CoreStats>& cores, std::size_t coreCount);
  bool operator==(const Tile10CoreTypeSplitModel&) const = default;
};

enum class Tile10Texture { solid, hatched, crossed };

struct Tile10CoreTypeSplit {
  MachineEntry entry;
  std::shared_ptr<const HistoryStore> history;  // none when the caller has none or charts are still
  LabelMode labels = LabelMode::both;
  bool operator==(const Tile10CoreTypeSplit&) const = default;
  View body(BodyContext& cx) const;

  // "By core type: Performance cores 45%, Efficiency cores 5%".
  static std::string spokenSplit(const Tile10CoreTypeSplitModel& model);
  // Draws the bands of a model into a plot of the given frame; `newestSecond` sets the hatch phase.
  static void drawBands(GraphicsContext& g, const Tile10CoreTypeSplitModel& model, Point origin, Size plot,
                        double newestSecond);
  // What the bands' kept pictures are drawn from, and how far a sample's drawing reaches.
  static LiveSlideStrip keptStrip(const Tile10CoreTypeSplitModel& model, double newestSecond);
};

}  // namespace vorbel
