#include "Vorbel/Startup/LaunchModes.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "Platform/Base/Log.h"

namespace vorbel {

namespace {

const Logger& log() {
  static const Logger logger("LaunchModes");
  return logger;
}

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
  if (!hasArgument(arguments, kExportScreenshotsFlag)) return goOn;
  const std::optional<std::string> folder = argumentAfter(arguments, kExportScreenshotsFlag);
  if (!folder) {
    error << "screenshots: " << kExportScreenshotsFlag << " needs a directory\n";
    return {2, false};
  }
  std::error_code failure;
  std::filesystem::create_directories(*folder, failure);
  if (failure) {
    error << "screenshots: cannot create " << *folder << ": " << failure.message() << '\n';
    return {1, false};
  }
  // The scenes join this build with the screenshot export; until then every scene there is
  // (none) has been written.
  log().info("screenshot export into {}: no scenes in this build", *folder);
  return {0, false};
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
