// links: speed_test_ui
// The speed test window redrawn for each progress event of a run: a sustained demo run's 32
// events applied to the model in turn, the window's view updated, laid out and drawn at
// scale 2 after each. The target is under 4 ms an event.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "Platform/ViewKit/ViewGraph.h"
#include "SpeedTestUI/SpeedTestSample.h"
#include "SpeedTestUI/SpeedTestWindowView.h"
#include "bench/QtApplication.h"

namespace {

using namespace vorbel;

void BM_SpeedTestWindowPerProgressEvent(benchmark::State& state) {
  bench::ensureApplication();
  ManualExecutor main;
  SpeedTestWindowModel::Setup setup;
  setup.main = &main;
  SpeedTestWindowModel model(std::move(setup));
  model.models = SpeedTestModels::installed({"model-1"});
  model.selectedModel = std::string("model-1");
  const std::vector<SpeedTestRun>& runs = SpeedTestSample::sustained().runs;

  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.displayScale = 2;
  ViewGraph graph(env);
  const SpeedTestWindowView view{&model, {}, false, 900.0};
  const Size size{SpeedTestWindowView::narrowWidth, 700};
  QImage image(static_cast<int>(size.width * 2), static_cast<int>(size.height * 2), QImage::Format_ARGB32_Premultiplied);
  std::size_t event = 0;
  SpeedTestRunning running("model-1", SpeedTestMode::sustained);
  for (auto _ : state) {
    if (event == runs.size()) {
      running = SpeedTestRunning("model-1", SpeedTestMode::sustained);
      event = 0;
    }
    running.apply(SpeedTestProgress::sustainedRun(static_cast<int>(event + 1), 5.8 * static_cast<double>(event + 1), runs[event]));
    ++event;
    model.phase = SpeedTestWindowModel::Phase::runningWith(running);
    graph.update(View(view));
    graph.layout(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    graph.draw(painter);
  }
}
BENCHMARK(BM_SpeedTestWindowPerProgressEvent)->Unit(benchmark::kMillisecond);

}  // namespace
