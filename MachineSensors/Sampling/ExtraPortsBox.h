#pragma once
// The user's extra local-runner ports, always held in sanitised form.
#include <cstdint>
#include <mutex>
#include <vector>

namespace vorbel {

class ExtraPortsBox {
 public:
  explicit ExtraPortsBox(const std::vector<std::int64_t>& ports = {});
  void set(const std::vector<std::int64_t>& ports);
  std::vector<std::int64_t> value() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::int64_t> value_;
};

}  // namespace vorbel
