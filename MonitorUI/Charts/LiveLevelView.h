#pragma once
// The moving form of a live level: one layer per mark (inside a clipping container when the
// mark has a clip), made once and then restyled; a change animates from where the mark is on
// screen. Clicks pass through (the host takes no events).
#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "Platform/ViewKit/Environment.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorbel {

class LiveLevelView final : public LiveLayerView {
 public:
  // Takes the marks of one update: new ids appear (growing in from their left edge when asked,
  // except in the first showing), changed ones move, missing ones go at once. A repeated id
  // counts by its first mark.
  void update(const std::vector<LiveLevelMark>& marks, LiveLevelPace pace, bool growsIn, ColorScheme scheme);

  // The layer of a mark's id, or null.
  Layer* markLayer(const std::string& id) const;
  Layer* clipLayer(const std::string& id) const;

 private:
  // A mark on screen: its layer (inside a clipping container when it has a clip) and the last
  // update that named it.
  struct Shown {
    LiveLevelMark mark;
    std::shared_ptr<Layer> layer;
    std::shared_ptr<Layer> clip;
    std::uint64_t update = 0;
  };

  static void style(const Shown& shown);
  void appear(Shown& shown, std::size_t index, bool growIn, LiveLevelPace pace);
  static void move(const Shown& shown, LiveLevelPace pace);
  void removeMissing();

  std::unordered_map<std::string, Shown> shown_;
  std::uint64_t updates_ = 0;
  std::optional<ColorScheme> scheme_;
};

}  // namespace vorbel
