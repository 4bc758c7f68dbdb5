#pragma once
// Whether the top-app lists are on screen and whether the full app list is wanted. Each flag
// is read and written on its own, so a reader of both sees each one's latest value.
#include <atomic>

namespace vorbel {

class TopListDemand {
 public:
  explicit TopListDemand(bool shown) : shown_(shown) {}

  bool shown() const { return shown_.load(); }
  void setShown(bool shown) { shown_.store(shown); }
  bool allApps() const { return allApps_.load(); }
  void setAllApps(bool wanted) { allApps_.store(wanted); }

 private:
  std::atomic<bool> shown_;
  std::atomic<bool> allApps_{false};
};

}  // namespace vorbel
