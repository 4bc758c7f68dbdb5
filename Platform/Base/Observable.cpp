#include "Platform/Base/Observable.h"

namespace vorbel::observation_detail {
namespace {
thread_local std::vector<std::vector<Access>*> accessStack;
}

std::vector<Access>* currentAccessList() { return accessStack.empty() ? nullptr : accessStack.back(); }
void pushAccessList(std::vector<Access>* list) { accessStack.push_back(list); }
void popAccessList() {
  if (!accessStack.empty()) accessStack.pop_back();
}

void registerTracker(const std::vector<Access>& accesses, const std::shared_ptr<Tracker>& tracker) {
  for (const auto& access : accesses) access.registrar->addTracker(access.key, tracker);
}

void ObservationRegistrar::addTracker(const void* key, std::shared_ptr<Tracker> tracker) {
  std::lock_guard lock(mutex_);
  auto& list = trackers_[key];
  // Trackers that already fired through another member are dropped here, so a member that
  // never changes does not collect one tracker per read.
  std::erase_if(list, [](const auto& t) { return t->fired.load(); });
  for (const auto& existing : list) {
    if (existing == tracker) return;  // read twice in one tracking
  }
  list.push_back(std::move(tracker));
}

void ObservationRegistrar::didChange(const void* key) {
  std::vector<std::shared_ptr<Tracker>> toFire;
  {
    std::lock_guard lock(mutex_);
    auto found = trackers_.find(key);
    if (found == trackers_.end()) return;
    toFire.swap(found->second);
    trackers_.erase(found);
  }
  for (const auto& tracker : toFire) tracker->fire();
}

}  // namespace vorbel::observation_detail
