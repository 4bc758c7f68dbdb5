#pragma once
// The error a cancelled task's work ends with (its std::stop_token was asked to stop).

namespace vorbel {

struct CancellationError {
  bool operator==(const CancellationError&) const = default;
};

}  // namespace vorbel
