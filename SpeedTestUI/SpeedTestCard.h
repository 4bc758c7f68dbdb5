#pragma once
// The result card: the shareable summary of one finished test (machine and model, the decode
// speed in large figures, four more figures, the verdict and the product word), 440 points
// wide, dark or light; its PNG picture at scale 2; and the verdict mark that the card, the
// result panel and the history rows share.
#include <optional>
#include <string>

#include <QImage>

#include "Platform/ViewKit/View.h"
#include "SpeedTestEngine/SpeedTestResult.h"
#include "SpeedTestUI/SpeedTestCardLook.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {

// The look's colour for a verdict.
Color verdictColor(SpeedTestCardLook look, SpeedTestVerdict::Status status);

struct SpeedTestVerdictMark {
  SpeedTestVerdict::Status status = SpeedTestVerdict::Status::clean;
  std::optional<Color> color;  // none: the status's state colour
  double size = 13;

  bool operator==(const SpeedTestVerdictMark&) const = default;
  View body(BodyContext& cx) const;
};

struct SpeedTestCardView {
  static constexpr double width = 440;

  SpeedTestResult result;
  SpeedTestCardLook look = SpeedTestCardLook::dark;
  TemperatureUnit unit = TemperatureUnit::celsius;
  std::string localeId = "en_US";
  std::string timeZoneId = "UTC";

  bool operator==(const SpeedTestCardView&) const = default;
  View body(BodyContext& cx) const;
};

namespace SpeedTestCardRenderer {

inline constexpr double scale = 2;

// The card in its look's own colour scheme, whatever the window's, 880 pixels wide.
QImage image(const SpeedTestResult& result, SpeedTestCardLook look, TemperatureUnit unit);
std::optional<std::string> pngData(const SpeedTestResult& result, SpeedTestCardLook look, TemperatureUnit unit);

}  // namespace SpeedTestCardRenderer

}  // namespace vorbel
