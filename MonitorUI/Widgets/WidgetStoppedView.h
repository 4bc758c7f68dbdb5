#pragma once
// What a widget shows instead of its content while the application is not running: the
// machine's name with an old-reading dot, "Vorbel isn't running", and when it last read.
#include "MonitorUI/Widgets/WidgetAge.h"
#include "Platform/ViewKit/View.h"

#include <optional>
#include <string>

namespace vorbel {

struct WidgetStoppedView {
  WidgetStopped stopped;
  std::optional<std::string> machineName;
  bool operator==(const WidgetStoppedView&) const = default;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
