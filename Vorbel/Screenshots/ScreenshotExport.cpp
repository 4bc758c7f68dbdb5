#include "Vorbel/Screenshots/ScreenshotExport.h"

#include <QGuiApplication>

#include <memory>
#include <ostream>
#include <system_error>

#include "MockSource/MockHistory.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "Platform/ViewKit/Rendering.h"
#include "Vorbel/Startup/LaunchModes.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

namespace vorbel {
namespace {

// A name that stays inside the folder: one path component that names a file.
bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::filesystem::path(name).filename() == name;
}

std::string_view writeErrorText(PngWriteError error) {
  switch (error) {
    case PngWriteError::cannotOpen: return "cannot open the file for writing";
    case PngWriteError::cannotWrite: return "cannot write the PNG";
  }
  return "cannot write the PNG";
}

// The offscreen platform's application object, made only when the process has none: the
// export draws without a display and before any window exists.
class OffscreenApplication {
 public:
  OffscreenApplication() {
    if (!QCoreApplication::instance()) app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }

 private:
  int argc_ = 3;
  char program_[7] = "vorbel";
  char option_[10] = "-platform";
  char platform_[10] = "offscreen";
  char* argv_[4] = {program_, option_, platform_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// Whether `folder` is there or was made; says why not.
bool madeFolder(const std::filesystem::path& folder, std::ostream& error) {
  std::error_code failure;
  std::filesystem::create_directories(folder, failure);
  if (failure) printScreenshotProblem(error, "cannot create " + folder.string() + ": " + failure.message());
  return !failure;
}

}  // namespace

EnvironmentValues screenshotEnvironment() {
  EnvironmentValues environment;
  environment.colorScheme = ColorScheme::dark;
  environment.locale = "en_US";
  environment.calendar = "gregorian";
  environment.timeZone = MockHistory::timeZone();
  // Time labels are worked out from the made-up history's own "now".
  static const FakeWallClock referenceClock(MockHistory::referenceDate());
  environment.set<WallClockKey>(&referenceClock);
  return environment;
}

void printScreenshotProblem(std::ostream& error, std::string_view problem) {
  error << "screenshots: " << problem << '\n';
}

std::optional<std::string> renderScreenshot(const ScreenshotEntry& entry, const std::filesystem::path& location) {
  TemperatureUnitScope unit(entry.temperatureUnit);
  const QImage image = renderImage(entry.view, RenderOptions{.scale = kScreenshotScale,
                                                             .environment = screenshotEnvironment()});
  if (image.isNull()) return "render produced no image";
  if (auto failure = writePng(image, location.string())) return std::string(writeErrorText(*failure));
  return std::nullopt;
}

bool exportScreenshots(const ScreenshotEntries& entries, const std::filesystem::path& folder, std::ostream& output,
                       std::ostream& error) {
  if (!madeFolder(folder, error)) return false;
  bool allWritten = true;
  for (const ScreenshotEntry& entry : entries) {
    if (!isPlainFileName(entry.filename)) {
      printScreenshotProblem(error, "bad file name " + entry.filename);
      allWritten = false;
      continue;
    }
    const std::filesystem::path location = folder / entry.filename;
    if (auto problem = renderScreenshot(entry, location)) {
      printScreenshotProblem(error, entry.filename + ": " + *problem);
      allWritten = false;
      continue;
    }
    output << "wrote " << location.string() << '\n';
  }
  return allWritten;
}

std::optional<std::int32_t> exportScreenshotsIfRequested(const std::vector<std::string>& arguments,
                                                         std::ostream& output, std::ostream& error,
                                                         ScreenshotSet entries) {
  if (!hasArgument(arguments, kExportScreenshotsFlag)) return std::nullopt;
  // Taken literally: relative to the current folder, no "~" expansion, may begin with a dash.
  const std::optional<std::string> folder = argumentAfter(arguments, kExportScreenshotsFlag);
  if (!folder) {
    printScreenshotProblem(error, std::string(kExportScreenshotsFlag) + " needs a directory");
    return 2;
  }
  // Before the list: making it builds every picture's made-up machines and history, which takes
  // seconds on a busy machine.
  if (!madeFolder(*folder, error)) return 1;
  OffscreenApplication application;
  return exportScreenshots(entries(), *folder, output, error) ? 0 : 1;
}

}  // namespace vorbel
