// links: vorbel_widgets
// One wake-up of the widget host for one widget, in the plug-in: a timeline asked (refresh-log
// line, feed file read, plan built) and its first entry drawn at scale 2, for a small stat
// widget and the large machine widget.
#include <benchmark/benchmark.h>

#include <QImage>

#include "QtApplication.h"
#include "VorbelWidgets/PluginTable.h"

namespace vorbel {
namespace {

void askAndDraw(benchmark::State& state, const char* kind, const char* family, double width, double height) {
  bench::ensureApplication();
  const VorbelWidgetsPlugin& plugin = widgetsPluginTable();
  const VorbelWidgetRequest request{kind, family, width, height, 0, nullptr, nullptr};
  QImage image(int(width * 2), int(height * 2), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    VorbelWidgetTimeline* timeline = plugin.timeline(&request);
    if (plugin.render(plugin.timeline_entry(timeline, 0), 2, image.bits(), image.width(), image.height(),
                      int(image.bytesPerLine())) != 0) {
      state.SkipWithError("not drawn");
    }
    plugin.free_timeline(timeline);
  }
}

void BM_StatWidgetTimeline(benchmark::State& state) { askAndDraw(state, "stat", "systemSmall", 170, 170); }
BENCHMARK(BM_StatWidgetTimeline)->Unit(benchmark::kMillisecond);

void BM_LargeMachineWidgetTimeline(benchmark::State& state) { askAndDraw(state, "machine", "systemLarge", 364, 382); }
BENCHMARK(BM_LargeMachineWidgetTimeline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorbel
