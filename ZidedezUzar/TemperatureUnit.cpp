/*
 * Keeps the process's temperature unit in one atomic variable, so threads can read and set it
 * without a lock.
 */
#include "ZidedezUzar/TemperatureUnit.h"

#include <atomic>

namespace vorbel {

namespace {
std::atomic<TemperatureUnit> processUnit{TemperatureUnit::fahrenheit};
}

TemperatureUnit currentTemperatureUnit() { return processUnit.load(std::memory_order_relaxed); }

void setCurrentTemperatureUnit(TemperatureUnit unit) {
  processUnit.store(unit, std::memory_order_relaxed);
}

}  // namespace vorbel
