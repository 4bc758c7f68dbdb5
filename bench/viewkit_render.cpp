// links: viewkit
// Layout and drawing of a 400 x 600 point view of about 500 nodes (text, shapes, stacks) at
// scale 2, redrawn as a window would once a second with new figures; a hosted window whose
// one row changes state once a second (only that row is laid out and drawn), an unchanged
// hosted window, a 1,000-row scroll view scrolled by the wheel, and a 10,000-row list of
// uneven rows laid out near its top and near its end (a frame should cost the same at both).
#include "bench/QtApplication.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace vorbel;

using bench::ensureApplication;

View row(int i, int tick) {
  double load = double((i * 37 + tick * 11) % 100) / 100;
  Path line;
  for (int k = 0; k < 30; ++k) {
    Point p{double(k) * 2, 14 - 12 * double((k * 7 + i + tick) % 10) / 10};
    if (k == 0)
      line.moveTo(p);
    else
      line.addLine(p);
  }
  return HStack(VerticalAlignment::center, 6, {
      Circle().fill(Color::sRGB(0.2, 0.8, 0.3)).frame({.width = 8, .height = 8}),
      HStack(VerticalAlignment::firstTextBaseline, 4, {
          Text("Core " + std::to_string(i)).font(Font::system(12, FontWeight::semibold)),
          Text("P").font(Font::system(10)).foregroundStyle(Color::gray(0.5)),
      }),
      Spacer(0),
      PathShape(line).stroke(Color::displayP3(0.9, 0.4, 0.1), 1.5).frame({.width = 60, .height = 16}),
      Capsule().fill(Color::gray(0.85))
          .overlay(Capsule().fill(Color::sRGB(0.1, 0.5, 1)).frame({.width = 60 * load}), Alignment::leading())
          .frame({.width = 60, .height = 6}),
      HStack(VerticalAlignment::firstTextBaseline, 2, {
          Text(std::to_string(int(load * 100))).font(Font::system(16, FontWeight::semibold)).monospacedDigit(),
          Text("%").font(Font::system(10, FontWeight::medium)),
      }).frame({.width = 44, .alignment = Alignment::trailing()}),
  });
}

View screen(int tick) {
  ViewList rows;
  for (int i = 0; i < 28; ++i) rows.push_back(row(i, tick));
  return VStack(HorizontalAlignment::leading, 4, {
      Text("Machine cores").font(Font::system(15, FontWeight::bold)),
      VStack(HorizontalAlignment::leading, 2, rows),
  }).padding(12).background(RoundedRectangle(12).fill(Color::white()));
}

constexpr Size kSize{400, 600};

void BM_UpdateAndLayout(benchmark::State& state) {
  ensureApplication();
  ViewGraph graph;
  int tick = 0;
  graph.update(screen(tick));
  graph.layout(kSize);
  for (auto _ : state) {
    graph.update(screen(++tick));
    graph.layout(kSize);
  }
  state.counters["nodes"] = double(graph.nodeCount());
}
BENCHMARK(BM_UpdateAndLayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Render(benchmark::State& state) {
  ensureApplication();
  ViewGraph graph;
  graph.update(screen(0));
  graph.layout(kSize);
  QImage image(int(kSize.width * 2), int(kSize.height * 2), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
  }
  state.counters["nodes"] = double(graph.nodeCount());
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FirstLayoutFromScratch(benchmark::State& state) {
  ensureApplication();
  for (auto _ : state) {
    ViewGraph graph;
    graph.update(screen(0));
    graph.layout(kSize);
  }
}
BENCHMARK(BM_FirstLayoutFromScratch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A row that keeps its own reading as state, as a card does, so a change redraws that row alone.
struct LiveRow {
  int index;
  std::shared_ptr<std::vector<std::optional<State<int>>>> handles;
  bool operator==(const LiveRow& o) const { return index == o.index && handles == o.handles; }
  View body(BodyContext& cx) const {
    auto tick = cx.state<int>(0);
    (*handles)[size_t(index)] = tick;
    return row(index, *tick);
  }
};

View liveScreen(const std::shared_ptr<std::vector<std::optional<State<int>>>>& handles) {
  ViewList rows;
  for (int i = 0; i < 28; ++i) rows.push_back(LiveRow{i, handles});
  return VStack(HorizontalAlignment::leading, 4, {
      Text("Machine cores").font(Font::system(15, FontWeight::bold)),
      VStack(HorizontalAlignment::leading, 2, rows),
  }).padding(12).background(RoundedRectangle(12).fill(Color::white()));
}

// What a hosting window does on one state change: refresh, lay out, draw the damaged area.
void BM_HostedStateChange(benchmark::State& state) {
  ensureApplication();
  auto handles = std::make_shared<std::vector<std::optional<State<int>>>>(28);
  EnvironmentValues env;
  env.displayScale = 2;
  ViewGraph graph(env);
  graph.update(liveScreen(handles));
  graph.layout(kSize);
  graph.takeDamage();
  QImage image(int(kSize.width * 2), int(kSize.height * 2), QImage::Format_ARGB32_Premultiplied);
  int tick = 0;
  double damaged = 0;
  for (auto _ : state) {
    ++tick;
    (*handles)[size_t(tick % 28)]->set(tick);
    graph.refresh();
    graph.layout(kSize);
    auto damage = graph.takeDamage();
    if (damage) damaged = damage->width() * damage->height();
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter, damage);
  }
  state.counters["damaged_share"] = damaged / (kSize.width * kSize.height);
}
BENCHMARK(BM_HostedStateChange)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// An unchanged window: the host's check finds nothing to refresh, lay out or draw.
void BM_HostedUnchanged(benchmark::State& state) {
  ensureApplication();
  auto handles = std::make_shared<std::vector<std::optional<State<int>>>>(28);
  ViewGraph graph;
  graph.update(liveScreen(handles));
  graph.layout(kSize);
  graph.takeDamage();
  for (auto _ : state) {
    bool work = graph.needsRefresh() || graph.needsLayout() || graph.takeDamage().has_value();
    benchmark::DoNotOptimize(work);
  }
}
BENCHMARK(BM_HostedUnchanged)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A 1,000-row list in a 400 x 600 scroll view, scrolled 40 points per step and redrawn.
void BM_ScrollThousandRows(benchmark::State& state) {
  ensureApplication();
  ViewGraph graph;
  graph.update(ScrollView(LazyVStack(HorizontalAlignment::leading, 2, {ForEach(0, 1000, [](int i) { return row(i, 0); })})));
  graph.layout(kSize);
  QImage image(int(kSize.width * 2), int(kSize.height * 2), QImage::Format_ARGB32_Premultiplied);
  double direction = 40;
  for (auto _ : state) {
    if (!graph.handlePointer({.kind = PointerEvent::Kind::scroll, .location = {200, 300}, .scrollDelta = {0, direction}}))
      direction = -direction;
    graph.layout(kSize);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter, graph.takeDamage());
  }
  state.counters["nodes"] = double(graph.nodeCount());
}
BENCHMARK(BM_ScrollThousandRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One wheel step and the layout that follows, in a 10,000-row list of rows of uneven heights,
// scrolled first to near the top (argument 0) or near the end (argument 1).
void BM_LayoutTenThousandRows(benchmark::State& state) {
  ensureApplication();
  constexpr int kRows = 10000;
  ViewGraph graph;
  graph.update(ScrollView(LazyVStack(HorizontalAlignment::leading, 2, {ForEach(0, kRows, [](int i) {
    return Text("Row " + std::to_string(i)).frame({.height = double(16 + i * 7 % 13)});
  })})));
  graph.layout(kSize);
  auto wheel = [&](double dy) {
    bool moved = graph.handlePointer({.kind = PointerEvent::Kind::scroll, .location = {200, 300}, .scrollDelta = {0, dy}});
    graph.layout(kSize);
    return moved;
  };
  if (state.range(0) == 1) {
    wheel(1e9);
    wheel(-2000);
  } else {
    wheel(2000);
  }
  int step = 0;  // back and forth over 400 points, so it stays where it was put
  for (auto _ : state) wheel(++step / 10 % 2 ? -40 : 40);
  state.counters["nodes"] = double(graph.nodeCount());
}
BENCHMARK(BM_LayoutTenThousandRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
