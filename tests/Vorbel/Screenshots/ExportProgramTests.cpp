// The built program's export: every picture of every set, written the same on every run
// whatever the machine's time zone and language, at twice its scene's size, and nothing
// written outside the folder. The second run's pictures stay as build artifacts to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImageReader>

#include <cmath>
#include <filesystem>

#include "Platform/ViewKit/ViewGraph.h"
#include "Support/ChildProcess.h"
#include "Support/FixtureTree.h"
#include "Vorbel/Screenshots/ScreenshotExport.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::FixtureTree;

// The picture's size in pixels, as the scene lays out at its ideal size once settled.
QSize expectedPixels(const ScreenshotEntry& entry) {
  const TemperatureUnit before = currentTemperatureUnit();
  if (entry.temperatureUnit) setCurrentTemperatureUnit(*entry.temperatureUnit);
  EnvironmentValues environment = screenshotEnvironment();
  environment.displayScale = kScreenshotScale;
  ViewGraph graph(environment);
  graph.update(entry.view);
  Size size = graph.idealSize();
  // As the export does: a view that measures itself settles within two more passes.
  graph.layout(size);
  for (int pass = 0; pass < 2 && graph.needsRefresh(); ++pass) {
    graph.refresh();
    size = graph.idealSize();
    graph.layout(size);
  }
  setCurrentTemperatureUnit(before);
  return QSize(int(std::ceil(size.width * kScreenshotScale - 1e-6)), int(std::ceil(size.height * kScreenshotScale - 1e-6)));
}

std::string bytes(const fs::path& file) { return testing::readAll(file); }

TEST(ScreenshotExportProgramTest, WritesEveryPictureTheSameOnEveryMachineAndNothingElse) {
  FixtureTree tree;
  const fs::path home = tree.root() / "home";
  fs::create_directories(home);
  const fs::path artifacts = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "artifacts" / "screenshots";
  fs::remove_all(artifacts);
  std::vector<std::string> base = testing::environmentWithout(
      {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TZ", "LANG", "LC_ALL", "DISPLAY",
       "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  base.push_back("HOME=" + home.string());
  struct Run {
    fs::path folder;
    std::vector<std::string> machine;
  };
  const Run runs[] = {
      {tree.root() / "first", {"TZ=UTC", "LANG=C.UTF-8"}},
      {artifacts, {"TZ=Asia/Tokyo", "LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"}},
  };
  const ScreenshotEntries& entries = allScreenshotEntries();
  for (const Run& run : runs) {
    std::vector<std::string> environment = base;
    environment.insert(environment.end(), run.machine.begin(), run.machine.end());
    const fs::path log = tree.root() / (run.folder.filename().string() + ".log");
    ChildProcess program({VORBEL_PROGRAM, "-exportScreenshots", run.folder.string()}, environment, log.string());
    ASSERT_EQ(program.wait(240'000), 0) << testing::readAll(log);
    const std::string said = testing::readAll(log);
    EXPECT_EQ(said.find("screenshots: "), std::string::npos) << said;
    std::size_t from = 0;
    for (const ScreenshotEntry& entry : entries) {
      from = said.find("wrote " + (run.folder / entry.filename).string() + "\n", from);
      ASSERT_NE(from, std::string::npos) << entry.filename << " missing or out of order:\n" << said;
    }
  }
  for (const ScreenshotEntry& entry : entries) {
    SCOPED_TRACE(entry.filename);
    const fs::path first = runs[0].folder / entry.filename, second = runs[1].folder / entry.filename;
    EXPECT_EQ(QImageReader(QString::fromStdString(second.string())).size(), expectedPixels(entry));
    EXPECT_TRUE(bytes(first) == bytes(second)) << "the two runs wrote different pictures";
  }
  EXPECT_TRUE(fs::is_empty(home)) << "the export wrote outside its folder";
}

}  // namespace
}  // namespace vorbel
