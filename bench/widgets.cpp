// links: monitor_ui mock_source
// One desktop widget of each kind built from a feed file and drawn at scale 2, as the widget
// host does for every timeline entry: the content (cards and the layout's model) and then the
// view laid out and painted at the widget's size.
#include "MockSource/MockGenerator.h"
#include "MonitorUI/Widgets/WidgetLayout.h"
#include "MonitorUI/Widgets/WidgetTimelinePlan.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "bench/QtApplication.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace vorbel;
using Size_ = WidgetStyle::Size;

// A file with an hour of made-up minutes for every stat, the core means and a full ribbon.
const SharedSnapshotFile& feedFile() {
  static const SharedSnapshotFile file = [] {
    MockGenerator generator(MachineID::thisMac(), false, 7);
    SharedMachine machine;
    machine.info = MachineInfo::demo();
    machine.status = MachineStatus::live;
    std::map<WidgetStat, OptionalSeries> lastHour;
    MetricsSnapshot last;
    for (int minute = 0; minute < 60; ++minute) {
      last = generator.next(WallTime(std::chrono::minutes(minute)));
      for (WidgetStat stat : allCases<WidgetStat>()) lastHour[stat].push_back(widgetStatValue(last, stat));
      machine.cpuLoad.push_back(last.cpu->overallLoad());
    }
    machine.snapshot = slimmedForWidgets(last);
    machine.lastHour = lastHour;
    machine.coreHour = std::map<CoreType, double>{{CoreType::performanceCore, 0.3}, {CoreType::efficiencyCore, 0.1}};
    machine.heatRibbon = OptionalSeries(72, 180.0);
    SharedSnapshotFile f;
    f.writtenAt = last.timestamp;
    f.machines = {machine};
    return f;
  }();
  return file;
}

const std::vector<WidgetStyle>& styles() {
  static const std::vector<WidgetStyle> all = [] {
    const MachineInfo& m = MachineInfo::demo();
    return std::vector<WidgetStyle>{WidgetStyle::small(), WidgetStyle::rings(), WidgetStyle::medium(), WidgetStyle::large(),
                                    WidgetStyle::stat(WidgetStat::cpuTemp, m), WidgetStyle::cores(m), WidgetStyle::power(m),
                                    WidgetStyle::memory(Size_::medium, m), WidgetStyle::heat(Size_::medium, m)};
  }();
  return all;
}

void BM_WidgetTimelinePlan(benchmark::State& state) {
  const WidgetStyle& style = styles()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(style.name());
  for (auto _ : state) benchmark::DoNotOptimize(WidgetTimelinePlan(feedFile(), style, feedFile().writtenAt));
}
BENCHMARK(BM_WidgetTimelinePlan)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

void BM_WidgetLayoutAndDraw(benchmark::State& state) {
  bench::ensureApplication();
  const WidgetStyle& style = styles()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(style.name());
  const WidgetContent content(feedFile(), style, feedFile().writtenAt);
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.displayScale = 2;
  const Size size = style.pictureSize();
  QImage image(static_cast<int>(size.width * 2), static_cast<int>(size.height * 2), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    ViewGraph graph(env);  // the host builds every entry's view afresh
    graph.update(View(WidgetLayout{content, LabelMode::both}));
    graph.layout(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
  }
}
BENCHMARK(BM_WidgetLayoutAndDraw)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
