#pragma once
#include <string>

namespace vorbel {

// One named temperature reading, °F.
struct TemperatureSensor {
  std::string name;
  double temperatureF = 0;

  bool operator==(const TemperatureSensor&) const = default;
};

}  // namespace vorbel
