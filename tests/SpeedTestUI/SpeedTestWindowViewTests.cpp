#include "SpeedTestUI/SpeedTestWindowView.h"

#include <gtest/gtest.h>

#include "MonitorUI/PictureSheet.h"
#include "Platform/ViewKit/Rendering.h"
#include "SpeedTestUI/SpeedTestSample.h"

namespace vorbel {
namespace {

std::unique_ptr<SpeedTestWindowModel> demoModel(ManualExecutor& main) {
  SpeedTestWindowModel::Setup setup;
  setup.demo = SpeedTestService::demo([](Duration, std::stop_token) { return true; });
  setup.isDemo = true;
  setup.main = &main;
  auto model = std::make_unique<SpeedTestWindowModel>(std::move(setup));
  model->models = SpeedTestModels::installed({"model-1"});
  model->selectedModel = std::string("model-1");
  model->reloadHistory();
  return model;
}

QImage picture(SpeedTestWindowModel& model, ColorScheme scheme, const std::string& name) {
  RenderOptions options;
  options.environment.colorScheme = scheme;
  const QImage image = renderImage(View(SpeedTestWindowView{&model, {}, true}), options);
  writePng(image, test_support::artifactPath(name));
  return image;
}

TEST(SpeedTestWindowViewTests, WidensForAResultAndTheHistoryPane) {
  ManualExecutor main;
  auto model = demoModel(main);
  SpeedTestWindowView view{model.get(), {}, true};
  EXPECT_EQ(view.contentWidth(), 560);
  model->tab = SpeedTestWindowModel::Tab::history;
  EXPECT_EQ(view.contentWidth(), 876);
  model->tab = SpeedTestWindowModel::Tab::test;
  model->phase = SpeedTestWindowModel::Phase::finished(SpeedTestSample::sustained());
  EXPECT_EQ(view.contentWidth(), 876);
  EXPECT_EQ(picture(*model, ColorScheme::dark, "speed-test-window-result-dark.png").width(), 2 * 876);

  SpeedTestRunning running("model-1", SpeedTestMode::quick);
  running.apply(SpeedTestProgress::warmingUp());
  running.apply(SpeedTestProgress::measuredRun(1, 3, SpeedTestSample::clean().runs[0]));
  model->phase = SpeedTestWindowModel::Phase::runningWith(running);
  EXPECT_EQ(view.contentWidth(), 560);
  const AccessibilityNode tree = accessibilityTree(View(view));
  EXPECT_NE(tree.outline().find("Run 2 of 3 is running., 33 percent done, Run 1 of 3: 49.2 tok/s"), std::string::npos)
      << tree.outline();
  picture(*model, ColorScheme::light, "speed-test-window-running-light.png");

  model->tab = SpeedTestWindowModel::Tab::history;
  model->select(model->history.get()[0].id);
  model->toggleCompare(model->history.get()[1].id);
  picture(*model, ColorScheme::dark, "speed-test-window-compare-dark.png");
  SpeedTestWindowView window{model.get(), {}, false, 500};
  EXPECT_EQ(window.heightCap(), 420);
  EXPECT_EQ(SpeedTestWindowView{}.heightCap(), 800);
}

}  // namespace
}  // namespace vorbel
