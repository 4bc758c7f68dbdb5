#pragma once
// The unit temperatures are shown in; they are stored in degrees Fahrenheit everywhere.
#include <optional>
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

class DefaultsStore;

enum class TemperatureUnit { fahrenheit, celsius };

template <>
struct RawValues<TemperatureUnit> {
  static constexpr std::array<std::string_view, 2> values{"fahrenheit", "celsius"};
};

constexpr std::string_view symbol(TemperatureUnit unit) {
  return unit == TemperatureUnit::fahrenheit ? "\u00B0F" : "\u00B0C";
}
constexpr std::string_view label(TemperatureUnit unit) {
  return unit == TemperatureUnit::fahrenheit ? "Fahrenheit" : "Celsius";
}
constexpr std::string_view spokenName(TemperatureUnit unit) {
  return unit == TemperatureUnit::fahrenheit ? "degrees Fahrenheit" : "degrees Celsius";
}
constexpr double valueFromFahrenheit(TemperatureUnit unit, double fahrenheit) {
  return unit == TemperatureUnit::fahrenheit ? fahrenheit : (fahrenheit - 32) * 5 / 9;
}

// The system's unit: the defaults store's "AppleTemperatureUnit" ("Fahrenheit" or "Celsius",
// exactly), else the locale's measurement system (the US system is fahrenheit).
TemperatureUnit systemDefaultTemperatureUnit(const DefaultsStore& defaults,
                                             std::string_view localeId);

// The one unit of the whole process: fahrenheit until set; safe from any thread.
TemperatureUnit currentTemperatureUnit();
void setCurrentTemperatureUnit(TemperatureUnit unit);

// Sets the process's unit for as long as it lives (none: leaves it), then puts the earlier one back.
class TemperatureUnitScope {
 public:
  explicit TemperatureUnitScope(std::optional<TemperatureUnit> unit) : saved_(currentTemperatureUnit()) {
    if (unit) setCurrentTemperatureUnit(*unit);
  }
  ~TemperatureUnitScope() { setCurrentTemperatureUnit(saved_); }
  TemperatureUnitScope(const TemperatureUnitScope&) = delete;
  TemperatureUnitScope& operator=(const TemperatureUnitScope&) = delete;

 private:
  TemperatureUnit saved_;
};

}  // namespace vorbel
