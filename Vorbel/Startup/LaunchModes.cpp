/*
 * Runs the command-line modes that answer on the standard streams in place of the tray
 * application. standardLaunchModes binds each mode to its streams and inputs, and runLaunchModes
 * asks them in order until one answers with goOn false. The modes take their streams, and the
 * report also its store, time and zone, as parameters, so they can run against other ones.
 */
#include "Vorbel/Startup/LaunchModes.h"

#include <iostream>

#include "Vorbel/Screenshots/ScreenshotExport.h"
#include "Platform/Base/BuildInfo.h"
#include "Platform/Base/LocaleInfo.h"
#include "Vorbel/Services/AppGroup.h"
#include "ZidedezUzar/WidgetFeed/WidgetRefreshLog.h"

#include <fstream>
#include <sstream>

namespace vorbel {

namespace {

constexpr ModeAnswer goOn{0, true};

constexpr const char* usage =
    "usage: vorbel [-mock] [-openDetail] [-openFloatingPanel] [-graphMotionOff]\n"
    "         starts the monitor in the system tray (-mock: made-up machines instead of this one)\n"
    "       vorbel [-mock] -dropdownSelfCheck|-settingsSelfCheck [-selfCheckReadingSeconds N]\n"
    "         checks the program's own windows, prints PASS and FAIL lines and ends\n"
    "       vorbel -exportScreenshots FOLDER\n"
    "         draws the documentation pictures from made-up data into FOLDER and ends\n"
    "       vorbel -widgetFeedReport\n"
    "         prints the state of the desktop widgets' shared snapshot and ends\n"
    "       vorbel --help | --version\n"
    "Other arguments are ignored.\n";

}  // namespace

std::optional<std::int32_t> runLaunchModes(const std::vector<LaunchMode>& modes,
                                           const LaunchArguments& arguments) {
  for (const LaunchMode& mode : modes) {
    const ModeAnswer answer = mode(arguments);
    // Status 0 ends the run too: {0, false} returns 0, which is not the same as the empty optional
    // that lets the application start.
    if (!answer.goOn) return answer.status;
  }
  return std::nullopt;
}

ModeAnswer answerHelpOrVersion(const LaunchArguments& arguments, std::ostream& output) {
  // Help is tested first, so "--version --help" prints only the usage.
  if (hasArgument(arguments, kHelpFlag)) {
    output << usage;
  } else if (hasArgument(arguments, kVersionFlag)) {
    output << "vorbel " << build_info::version << "\n";
  } else {
    return goOn;
  }
  return {0, false};
}

ModeAnswer exportScreenshotsIfRequested(const LaunchArguments& arguments, std::ostream& error) {
  // The call with three arguments goes to the exporter's own overload, not back into this
  // function. An empty result means no export was asked for.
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
  // Stays empty when the log cannot be opened, while a log that opens but holds nothing gives an
  // empty string, so the report can tell the two apart.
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
  // Order matters when flags are combined: "--help -widgetFeedReport" prints the usage and never
  // reaches the report.
  return {
      [](const LaunchArguments& arguments) { return answerHelpOrVersion(arguments, std::cout); },
      [](const LaunchArguments& arguments) { return exportScreenshotsIfRequested(arguments, std::cerr); },
      [](const LaunchArguments& arguments) {
        // Tested here as well as in runWidgetFeedReport, so that a normal start does not resolve
        // the program's path or look up the store.
        if (!hasArgument(arguments, kWidgetFeedReportFlag)) return goOn;
        // The link names the running executable itself, whatever path argv[0] holds.
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const WallTime now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
        return runWidgetFeedReport(arguments, std::cout, std::cerr, appGroupStore(program, false), now, currentTimeZoneId());
      },
  };
}

}  // namespace vorbel
