#pragma once
// The moving form of a live level: one layer per mark (inside a clipping container when the
// mark has a clip), made once and then restyled; a change animates from where the mark is on
// screen. Clicks pass through (the host takes no events).
#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Charts/LiveLevelMark.h"
#include "Platform/ViewKit/Environment.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorbel {

class LiveLevelView final : public LiveLayerView {
 public:
  // Takes the marks of one update: new ids appear (growing in from their left edge when asked,
  // except in the first showing), changed ones move, missing ones go at once.
  void update(const std::vector<LiveLevelMark>& marks, LiveLevelPace pace, bool growsIn, ColorScheme scheme);

  const std::vector<LiveLevelMark>& shown() const { return shown_; }
  // The layer of a mark's id, or null.
  Layer* markLayer(const std::string& id) const;
  Layer* clipLayer(const std::string& id) const;

 private:
  void style(Layer& layer, const LiveLevelMark& mark);
  void appear(const LiveLevelMark& mark, std::size_t index, bool growIn, LiveLevelPace pace);
  void move(const LiveLevelMark& mark, LiveLevelPace pace);

  std::vector<LiveLevelMark> shown_;
  std::optional<ColorScheme> scheme_;
  std::unordered_map<std::string, std::shared_ptr<Layer>> layers_;
  std::unordered_map<std::string, std::shared_ptr<Layer>> clips_;
};

}  // namespace vorbel
