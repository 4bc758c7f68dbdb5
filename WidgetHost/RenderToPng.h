#pragma once
// The command line's picture of one widget: the first entry of its timeline (or its
// placeholder or snapshot) drawn at a scale and written as PNG.
#include "WidgetHost/WidgetPlugin.h"

#include <optional>
#include <string>

namespace vorbel {

// An error text, or none once the file is written.
std::optional<std::string> renderToPng(const WidgetPlugin& plugin, const WidgetPlugin::Request& request, PluginCall call,
                                       double scale, const std::filesystem::path& output);

}  // namespace vorbel
