#include "Vorbel/Startup/LaunchModes.h"

#include <iostream>

#include "Vorbel/Screenshots/ScreenshotExport.h"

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

ModeAnswer runWidgetFeedReport(const LaunchArguments& arguments, std::ostream&, std::ostream& error) {
  if (!hasArgument(arguments, kWidgetFeedReportFlag)) return goOn;
  // The report reads the app group's shared snapshot file and refresh log; this build has no
  // app-group container yet.
  error << "This build has no app group. Run the signed app.\n";
  return {1, false};
}

std::vector<LaunchMode> standardLaunchModes() {
  return {
      [](const LaunchArguments& arguments) { return exportScreenshotsIfRequested(arguments, std::cerr); },
      [](const LaunchArguments& arguments) { return runWidgetFeedReport(arguments, std::cout, std::cerr); },
  };
}

}  // namespace vorbel
