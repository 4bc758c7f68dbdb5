// The plug-in's only exported symbol.
#include "VorbelWidgets/PluginTable.h"

extern "C" __attribute__((visibility("default"))) const VorbelWidgetsPlugin* vorbel_widgets_entry(void) {
  return &vorbel::widgetsPluginTable();
}
