#pragma once
// The seven desktop widgets of the plug-in, in the order the widget gallery lists them: their
// kinds, names, descriptions, families, providers and configurations, and the style each
// provider draws for a family and a stored configuration.
#include "MonitorUI/Widgets/WidgetStyle.h"
#include "VorbelWidgets/Configuration/IntentParameter.h"
#include "VorbelWidgets/Configuration/WidgetFamily.h"

#include <optional>
#include <string>
#include <vector>

namespace vorbel {

enum class WidgetProviderKind { feed, stat, machine };

template <>
struct RawValues<WidgetProviderKind> {
  static constexpr std::array<std::string_view, 3> values{"FeedProvider", "StatProvider", "MachineProvider"};
};

struct MachineWidget {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<WidgetFamily> families;
  WidgetProviderKind provider = WidgetProviderKind::feed;
  std::optional<std::string> intentTitle;  // none: a widget without configuration
  std::vector<IntentParameter> parameters;

  // What the widget draws in `family`. A stat widget reads its stat from `configuration` (its
  // defaults without one, or when a stored value is unknown); every machine choice is this machine.
  WidgetStyle style(WidgetFamily family, const std::optional<WidgetConfiguration>& configuration) const;
};

const std::vector<MachineWidget>& machineWidgets();
const MachineWidget* machineWidget(std::string_view kind);

}  // namespace vorbel
