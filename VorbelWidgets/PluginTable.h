#pragma once
// The plug-in's C table over the widgets and providers; the exported entry point answers it.
#include "VorbelWidgets/FeedProviders.h"
#include "VorbelWidgets/VorbelWidgetsPlugin.h"

namespace vorbel {

const VorbelWidgetsPlugin& widgetsPluginTable();
// What the providers read of the process: the standard environment unless a test gives its own
// (nullptr gives the standard one back). The environment must outlive its use.
void setFeedEnvironment(const FeedEnvironment* environment);

}  // namespace vorbel
