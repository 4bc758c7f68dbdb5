// The built program's export: every listed picture and no other, written the same on every run
// whatever the machine's time zone, language and home, at twice its scene's size (and at the
// listed size where the scene fixes one), and nothing written outside the folder. The second
// run's pictures stay as build artifacts to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImageReader>

#include <cmath>
#include <filesystem>
#include <set>

#include "Platform/ViewKit/ViewGraph.h"
#include "Support/ChildProcess.h"
#include "Support/FixtureTree.h"
#include "Vorbel/Screenshots/ExpectedScreenshots.h"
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

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& file : fs::directory_iterator(folder)) names.insert(file.path().filename().string());
  return names;
}

// How many files `folder` holds so far; none while it does not exist.
std::size_t exportedFileCount(const fs::path& folder) {
  std::error_code error;
  std::size_t count = 0;
  for (fs::directory_iterator file(folder, error), end; !error && file != end; file.increment(error)) ++count;
  return count;
}

// The listed size in pixels, where the list fixes one.
void expectListedSize(QSize pixels, const testing::ExpectedScreenshot& listed) {
  if (listed.width) {
    EXPECT_EQ(pixels.width(), int(std::lround(*listed.width * kScreenshotScale))) << "width";
  }
  if (listed.height) {
    EXPECT_EQ(pixels.height(), int(std::lround(*listed.height * kScreenshotScale))) << "height";
  }
}

TEST(ScreenshotExportProgramTest, WritesEveryPictureTheSameOnEveryMachineAndNothingElse) {
  FixtureTree tree;
  const fs::path artifacts = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "artifacts" / "screenshots";
  fs::remove_all(artifacts);
  std::vector<std::string> base = testing::environmentWithout(
      {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TZ", "LANG", "LC_ALL", "DISPLAY",
       "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  struct Run {
    fs::path folder;
    fs::path home;  // empty, of its own
    std::vector<std::string> machine;
  };
  const Run runs[] = {
      {tree.root() / "first", tree.root() / "home-1", {"TZ=UTC", "LANG=C.UTF-8"}},
      {artifacts, tree.root() / "home-2", {"TZ=Asia/Tokyo", "LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"}},
  };
  const ScreenshotEntries& entries = allScreenshotEntries();
  const std::vector<testing::ExpectedScreenshot> listed = testing::expectedScreenshots();
  std::set<std::string> listedNames;
  for (const testing::ExpectedScreenshot& picture : listed) listedNames.insert(picture.filename);
  for (const Run& run : runs) {
    fs::create_directories(run.home);
    std::vector<std::string> environment = base;
    environment.push_back("HOME=" + run.home.string());
    environment.insert(environment.end(), run.machine.begin(), run.machine.end());
    const fs::path log = tree.root() / (run.folder.filename().string() + ".log");
    ChildProcess program({VORBEL_PROGRAM, "-exportScreenshots", run.folder.string()}, environment, log.string());
    // Each run draws every picture, minutes of processor time on a busy machine: it fails only
    // when no picture came for two minutes.
    ASSERT_EQ(program.waitWhileProgressing([&run] { return exportedFileCount(run.folder); }, 120'000), 0)
        << testing::readAll(log);
    const std::string said = testing::readAll(log);
    EXPECT_EQ(said.find("screenshots: "), std::string::npos) << said;
    std::size_t from = 0;
    for (const ScreenshotEntry& entry : entries) {
      from = said.find("wrote " + (run.folder / entry.filename).string() + "\n", from);
      ASSERT_NE(from, std::string::npos) << entry.filename << " missing or out of order:\n" << said;
    }
    EXPECT_EQ(filesIn(run.folder), listedNames);
  }
  ASSERT_EQ(entries.size(), listed.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ScreenshotEntry& entry = entries[i];
    SCOPED_TRACE(entry.filename);
    ASSERT_EQ(entry.filename, listed[i].filename);
    const fs::path first = runs[0].folder / entry.filename, second = runs[1].folder / entry.filename;
    const QSize pixels = QImageReader(QString::fromStdString(second.string())).size();
    EXPECT_EQ(pixels, expectedPixels(entry));
    expectListedSize(pixels, listed[i]);
    EXPECT_TRUE(bytes(first) == bytes(second)) << "the two runs wrote different pictures";
  }
  for (const Run& run : runs) EXPECT_TRUE(fs::is_empty(run.home)) << "the export wrote outside its folder";
}

}  // namespace
}  // namespace vorbel
