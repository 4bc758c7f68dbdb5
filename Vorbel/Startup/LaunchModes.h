#pragma once
// The command-line modes that are offered the launch arguments before the application exists.
// A mode that finds its flag does its work and ends the process with a status; otherwise the
// program goes on and starts the tray application.
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "Vorbel/Startup/LaunchArguments.h"

namespace vorbel {

struct ModeAnswer {
  std::int32_t status = 0;
  bool goOn = true;  // when true, the status means nothing
  bool operator==(const ModeAnswer&) const = default;
};

using LaunchMode = std::function<ModeAnswer(const LaunchArguments&)>;

inline constexpr std::string_view kHelpFlag = "--help";
inline constexpr std::string_view kVersionFlag = "--version";
inline constexpr std::string_view kExportScreenshotsFlag = "-exportScreenshots";
inline constexpr std::string_view kWidgetFeedReportFlag = "-widgetFeedReport";

// Offers the arguments to each mode in turn. The first mode that does not go on ends the run:
// its status is answered and later modes are not asked. None: the application should start.
std::optional<std::int32_t> runLaunchModes(const std::vector<LaunchMode>& modes,
                                           const LaunchArguments& arguments);

// "--help": the launch arguments the program knows; "--version": "vorbel <version>". Either one
// on `output`, status 0, before anything needs a display. Other arguments go on: desktops and
// session managers pass their own, which the application ignores.
ModeAnswer answerHelpOrVersion(const LaunchArguments& arguments, std::ostream& output);

// "-exportScreenshots <folder>": renders the screenshot scenes into the folder (status 0 when
// every file was written, else 1). Without a folder after the flag: status 2 and a line on
// `error`.
ModeAnswer exportScreenshotsIfRequested(const LaunchArguments& arguments, std::ostream& error);

// "-widgetFeedReport": prints the report of the widgets' shared snapshot file and refresh log
// in the app-group container (status 0). Without the container (a build that is not installed
// with its entitlement) status 1 with a line on `error`.
ModeAnswer runWidgetFeedReport(const LaunchArguments& arguments, std::ostream& output, std::ostream& error,
                               const std::optional<SharedSnapshotStore>& store, WallTime now, const std::string& timeZone);

// The program's modes, in the order they are offered the arguments, on the standard streams.
std::vector<LaunchMode> standardLaunchModes();

}  // namespace vorbel
