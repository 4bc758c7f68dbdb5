#pragma once
#include <variant>

#include "ZidedezUzar/LocalAI/RunnerMemoryHeld.h"

namespace vorbel {

// The memory a runner's model files hold: read (`held`) or not readable (`cannotSee`).
class RunnerMemory {
 public:
  static RunnerMemory held(RunnerMemoryHeld memory) { return RunnerMemory(std::move(memory)); }
  static RunnerMemory cannotSee() { return RunnerMemory(CannotSee{}); }

  // The reading when the memory was readable, else null.
  const RunnerMemoryHeld* heldMemory() const { return std::get_if<RunnerMemoryHeld>(&value_); }
  bool isCannotSee() const { return std::holds_alternative<CannotSee>(value_); }

  bool operator==(const RunnerMemory&) const = default;

 private:
  struct CannotSee {
    bool operator==(const CannotSee&) const = default;
  };
  template <class T>
  explicit RunnerMemory(T value) : value_(std::move(value)) {}

  std::variant<RunnerMemoryHeld, CannotSee> value_;
};

}  // namespace vorbel
