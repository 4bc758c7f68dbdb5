#pragma once
// The desktop widgets' set of the screenshot export: each widget drawn from a made-up feed
// file (seed 7) at a chosen instant, fresh, with old data and with the application stopped,
// framed as the widget host frames it on a dark backdrop.
#include "MonitorUI/Widgets/WidgetContent.h"
#include "Vorbel/Screenshots/ScreenshotEntry.h"

namespace vorbel {

// One widget picture: the widget's frame with its content, on the backdrop.
struct WidgetSheet {
  WidgetStyle style;
  WidgetContent content;
  bool operator==(const WidgetSheet&) const = default;
  View body(BodyContext& cx) const;
};

namespace WidgetScreenshots {

// The fixtures, from the start of 1970 (UTC): five minutes of one-second loads with the last
// snapshot whole, or `hours` of minutes slimmed to the last hour, the core means and the heat
// ribbon. Equal calls give equal files.
SharedSnapshotFile liveFile();
SharedSnapshotFile hourFile(int hours);
// The fixture a style's pictures use.
const SharedSnapshotFile& file(const WidgetStyle& style);

// The eighteen entries, then the seven widgets that show temperatures again in Celsius, in
// order, built once.
const ScreenshotEntries& entries();

}  // namespace WidgetScreenshots
}  // namespace vorbel
