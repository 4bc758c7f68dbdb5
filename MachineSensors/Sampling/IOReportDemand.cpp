/*
 * Keeps, under one mutex, a map from viewer to drawn parts; set() writes it, and wants(), shows()
 * and showing() read it. An entry never holds empty parts, so shows() can test for presence alone.
 */
#include "MachineSensors/Sampling/IOReportDemand.h"

namespace vorbel {

void IOReportDemand::set(IOReportParts parts, Viewer viewer) {
  std::lock_guard lock(mutex_);
  if (parts.isEmpty()) {
    showing_.erase(viewer);
  } else {
    showing_[viewer] = parts;
  }
}

bool IOReportDemand::wants(IOReportParts parts) const {
  std::lock_guard lock(mutex_);
  for (const auto& [viewer, shown] : showing_) {
    if (!(shown & parts).isEmpty()) return true;
  }
  return false;
}

bool IOReportDemand::shows(Viewer viewer) const {
  std::lock_guard lock(mutex_);
  return showing_.contains(viewer);
}

std::map<IOReportDemand::Viewer, IOReportParts> IOReportDemand::showing() const {
  std::lock_guard lock(mutex_);
  return showing_;
}

}  // namespace vorbel
