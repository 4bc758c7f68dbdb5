#pragma once
// The pictures the export is expected to write, read from expected-screenshots.txt: one line
// per picture in export order, "file width height unit", sizes in points where the scene fixes
// them ("-": the content decides), unit "C" or "F" when the entry carries one, else "-".
// A set joins the export by adding its lines at its place.
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel::testing {

struct ExpectedScreenshot {
  std::string filename;
  std::optional<double> width, height;  // points
  std::optional<TemperatureUnit> unit;
};

inline std::vector<ExpectedScreenshot> expectedScreenshots() {
  std::ifstream file(VORBEL_EXPECTED_SCREENSHOTS);
  if (!file) throw std::runtime_error("cannot read " VORBEL_EXPECTED_SCREENSHOTS);
  const auto size = [](const std::string& field) -> std::optional<double> {
    if (field == "-") return std::nullopt;
    return std::stod(field);
  };
  std::vector<ExpectedScreenshot> list;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    std::string name, width, height, unit;
    if (!(fields >> name >> width >> height >> unit)) throw std::runtime_error("bad line: " + line);
    list.push_back({name, size(width), size(height),
                    unit == "C"   ? std::optional(TemperatureUnit::celsius)
                    : unit == "F" ? std::optional(TemperatureUnit::fahrenheit)
                                  : std::nullopt});
  }
  return list;
}

}  // namespace vorbel::testing
