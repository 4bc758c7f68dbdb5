/*
 * Keeps one list of ports behind a mutex, so that one thread can replace it while others read;
 * value() hands out a copy made under the lock.
 */
#include "MachineSensors/Sampling/ExtraPortsBox.h"

#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"

namespace vorbel {

ExtraPortsBox::ExtraPortsBox(const std::vector<std::int64_t>& ports)
    : value_(ExtraRunnerPorts::sanitized(ports)) {}

void ExtraPortsBox::set(const std::vector<std::int64_t>& ports) {
  std::lock_guard lock(mutex_);
  value_ = ExtraRunnerPorts::sanitized(ports);
}

std::vector<std::int64_t> ExtraPortsBox::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

}  // namespace vorbel
