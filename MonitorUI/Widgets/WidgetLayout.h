#pragma once
// The root view of every desktop widget: the view its style's layout calls for, the stopped
// view instead while the application is not running, faded while the data is old, always in
// the dark scheme. Also the large widget's last-hour grid, and the frame that pictures a
// widget outside the widget host (background, border, rounded corners and shadow).
#include "MonitorUI/Widgets/WidgetContent.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/LabelMode.h"

#include <functional>

namespace vorbel {

struct WidgetLayout {
  static constexpr double oldOpacity = 0.55, inset = 16;

  WidgetContent content;
  LabelMode labels = LabelMode::both;

  // The rings' scale in a widget of `size`: its shorter side less 24 over 150, at most 1.
  static double ringsScale(vorbel::Size size);

  bool operator==(const WidgetLayout&) const = default;
  View body(BodyContext& cx) const;
};

struct WidgetHourGrid {
  std::vector<StatWidgetModel> models;
  bool operator==(const WidgetHourGrid&) const = default;
  View body(BodyContext& cx) const;
};

struct WidgetChrome {
  vorbel::Size size;
  View content;

  WidgetChrome(vorbel::Size size, const std::function<View()>& makeContent) : size(size), content(makeContent()) {}
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
