/*
 * Answers the host's placeholder, snapshot and timeline requests by logging the call, choosing the
 * style and building content from the shared feed file. The clock, time zone, container and system
 * unit all come through FeedEnvironment. For snapshots and timelines, readFeed sets the
 * process-wide temperature unit before any content is built, and that order must stay.
 */
#include "VorbelWidgets/FeedProviders.h"

#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/LocaleInfo.h"
#include "ZidedezUzar/WidgetFeed/WidgetRefreshLog.h"

namespace vorbel {

namespace {

std::optional<SharedSnapshotStore> container(const FeedEnvironment& environment) {
  return SharedSnapshotStore::groupContainer(true, environment.lookup);
}

}  // namespace

FeedEnvironment FeedEnvironment::standard() {
  return {
      .lookup = [](std::string_view groupID) -> std::optional<std::filesystem::path> {
        auto folder = SharedSnapshotStore::containerFolder(groupID);
        std::error_code error;
        // A folder that does not exist yet counts as no container. The error_code overload reports
        // a failed check as false instead of throwing.
        if (!folder || !std::filesystem::is_directory(*folder, error)) return std::nullopt;
        return folder;
      },
      .now = [] { return nearestWallTime(std::chrono::system_clock::now()); },
      .timeZone = [] { return currentTimeZoneId(); },
      // The plug-in's own settings domain: empty unless the user set "AppleTemperatureUnit" in it.
      .systemUnit = [] {
        // The store is built on the first call and kept, while the locale is asked for again each
        // time.
        static const DefaultsStore defaults("com.kelmora.vorbel.VorbelWidgets");
        return systemDefaultTemperatureUnit(defaults, currentMeasurementLocaleId());
      },
  };
}

std::optional<SharedSnapshotFile> readFeed(const FeedEnvironment& environment) {
  const auto store = container(environment);
  std::optional<SharedSnapshotFile> file = store ? store->read() : std::nullopt;
  // Runs on every path, so a unit set by an earlier feed does not linger: if the last file said
  // Fahrenheit and the next read finds none, the system's unit takes over.
  setCurrentTemperatureUnit(file && file->temperatureUnit ? *file->temperatureUnit : environment.systemUnit());
  return file;
}

void WidgetProvider::log(WidgetRefreshCall call, const WidgetContext& context) const {
  const auto store = container(environment_);
  if (!store) return;
  // A line that cannot be written is dropped; the answer does not depend on it.
  (void)WidgetRefreshLog(store->directory, environment_.timeZone())
      .append(call, widget_.kind, std::string(rawValue(context.family)), context.size.width, context.size.height,
              environment_.now());
}

WidgetStyle WidgetProvider::style(const WidgetContext& context, const std::optional<WidgetConfiguration>& configuration) const {
  return widget_.style(context.family, configuration);
}

FeedEntry WidgetProvider::placeholder(const WidgetContext& context) const {
  log(WidgetRefreshCall::placeholder, context);
  // No configuration is passed, so a stat widget's placeholder shows the default stat whatever the
  // user picked.
  const WidgetStyle style = this->style(context, std::nullopt);
  const WallTime now = environment_.now();
  return {now, WidgetContent(std::nullopt, style, now)};
}

FeedEntry WidgetProvider::snapshot(const WidgetConfiguration& configuration, const WidgetContext& context) const {
  log(WidgetRefreshCall::snapshot, context);
  const WidgetStyle style = this->style(context, configuration);
  // One clock reading serves both the entry's date and its content, so the two cannot disagree.
  const WallTime now = environment_.now();
  const auto file = readFeed(environment_);
  return {now, WidgetContent(file, style, now)};
}

FeedTimeline WidgetProvider::timeline(const WidgetConfiguration& configuration, const WidgetContext& context) const {
  log(WidgetRefreshCall::timeline, context);
  const WidgetStyle style = this->style(context, configuration);
  const auto file = readFeed(environment_);
  const WallTime now = environment_.now();
  const WidgetTimelinePlan plan(file, style, now);
  FeedTimeline timeline{{}, plan.refreshAt};
  for (const WidgetTimelinePlan::Entry& entry : plan.entries) timeline.entries.push_back({entry.date, entry.content});
  return timeline;
}

}  // namespace vorbel
