#pragma once
// The widget host's refresh log beside the feed file (one line per placeholder, snapshot and
// timeline request, trimmed to its last 2000 lines once above 200,000 bytes), and the feed
// report the application prints for "-widgetFeedReport".
#include "Platform/Base/RawValueEnum.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace vorbel {

enum class WidgetRefreshCall { placeholder, snapshot, timeline };

template <>
struct RawValues<WidgetRefreshCall> {
  static constexpr std::array<std::string_view, 3> values{"placeholder", "snapshot", "timeline"};
};

struct WidgetRefreshLog {
  static constexpr std::string_view fileName = "widget-refresh.log";
  static constexpr std::size_t maxLines = 2000;
  static constexpr std::uintmax_t trimAboveBytes = 200000;

  std::filesystem::path url;
  std::string timeZone;  // IANA id the readable time is written in

  WidgetRefreshLog(const std::filesystem::path& directory, std::string timeZone)
      : url(directory / fileName), timeZone(std::move(timeZone)) {}

  // "1740834309 2025-03-01T14:05:09+01:00 timeline stat systemSmall 170x170". Appends and trims
  // under an exclusive lock of the file, taken again on the new file when a trim replaced the
  // one opened, so concurrent appenders (threads or processes) never lose a line.
  std::error_code append(WidgetRefreshCall call, const std::string& kind, const std::string& family, double width,
                         double height, WallTime at) const;
  std::string line(WidgetRefreshCall call, const std::string& kind, const std::string& family, double width,
                   double height, WallTime at) const;
};

// ISO 8601 with the zone's offset in extended form ("2025-03-01T14:05:09+01:00").
std::string isoTime(WallTime at, const std::string& timeZone);

namespace WidgetFeedReport {
inline constexpr std::string_view launchArgument = "-widgetFeedReport";
std::string text(const std::optional<SharedSnapshotFile>& file, const std::filesystem::path& fileURL,
                 const std::optional<std::string>& log, const std::filesystem::path& logURL, WallTime now,
                 const std::string& timeZone);
}  // namespace WidgetFeedReport

}  // namespace vorbel
