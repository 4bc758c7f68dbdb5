#include "Vorbel/Startup/LaunchModes.h"

#include <iostream>

#include "Vorbel/Screenshots/ScreenshotExport.h"
#include "Platform/Base/LocaleInfo.h"
#include "Vorbel/Services/AppGroup.h"
#include "ZidedezUzar/WidgetFeed/WidgetRefreshLog.h"

#include <fstream>
#include <sstream>

namespace vorbel {

namespace {

constexpr ModeAnswer goOn{0, true};

}  // namespace

std::optional<std::int32_t> runLaunchModes(const std::vector<LaunchMode>& modes,
                                           const LaunchArguments& arguments) {
  for (const LaunchMode& mode : modes) {
    const ModeAnswer answer = mode(arguments);
    if (!answer.goOn) return answer.status;
  }
  return std::nullopt;
}

ModeAnswer exportScreenshotsIfRequested(const LaunchArguments& arguments, std::ostream& error) {
  const std::optional<std::int32_t> status = vorbel::exportScreenshotsIfRequested(arguments, std::cout, error);
  return status ? ModeAnswer{*status, false} : goOn;
}

ModeAnswer runWidgetFeedReport(const LaunchArguments& arguments, std::ostream& output, std::ostream& error,
                               const std::optional<SharedSnapshotStore>& store, WallTime now, const std::string& timeZone) {
  if (!hasArgument(arguments, kWidgetFeedReportFlag)) return goOn;
  if (!store) {
    error << "This build has no app group. Run the signed app.\n";
    return {1, false};
  }
  const WidgetRefreshLog log(store->directory, timeZone);
  std::optional<std::string> logText;
  if (std::ifstream in(log.url); in) {
    std::ostringstream text;
    text << in.rdbuf();
    logText = text.str();
  }
  output << WidgetFeedReport::text(store->read(), store->fileURL(), logText, log.url, now, timeZone) << "\n";
  return {0, false};
}

std::vector<LaunchMode> standardLaunchModes() {
  return {
      [](const LaunchArguments& arguments) { return exportScreenshotsIfRequested(arguments, std::cerr); },
      [](const LaunchArguments& arguments) {
        if (!hasArgument(arguments, kWidgetFeedReportFlag)) return goOn;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const WallTime now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
        return runWidgetFeedReport(arguments, std::cout, std::cerr, appGroupStore(program, false), now, currentTimeZoneId());
      },
  };
}

}  // namespace vorbel
