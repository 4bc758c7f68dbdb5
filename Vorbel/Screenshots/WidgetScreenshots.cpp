/*
 * Makes the widget pictures from three made-up feed files. A seeded generator is stepped one
 * second at a time; liveFile keeps the load of every second, hourFile folds the seconds into
 * minute means, and fileOf wraps either result as a file with one live machine. file() picks the
 * fixture for a style, sheet() sets the instant at which it is viewed, and entries() pairs the
 * sheets with file names. Instants are counted from kReference and not read from a clock, so each
 * run steps through the same ones.
 */
#include "Vorbel/Screenshots/WidgetScreenshots.h"

#include "MockSource/MockGenerator.h"
#include "MonitorUI/Widgets/WidgetLayout.h"
#include "Vorbel/Screenshots/DropdownScreenshots.h"
#include "Vorbel/Screenshots/ScreenshotBackdrop.h"
#include "ZidedezUzar/Snapshot/TemperatureUnit.h"

#include <numeric>

namespace vorbel {

// The closure refers to this sheet's content instead of copying it, so it has to run while the
// sheet exists.
View WidgetSheet::body(BodyContext&) const {
  const WidgetContent& shown = content;
  return ScreenshotBackdrop::around(WidgetChrome(style.pictureSize(), [&shown] { return View(WidgetLayout{shown, LabelMode::both}); }));
}

namespace WidgetScreenshots {

namespace {

using namespace std::chrono_literals;
using Case = WidgetStyle::Layout::Case;
constexpr std::uint64_t kSeed = 7;
const WallTime kReference{};

// A generator whose first snapshot, at the reference instant, is set aside.
MockGenerator startedGenerator() {
  MockGenerator generator(MachineID::thisMac(), false, kSeed);
  // The loops start again at second 0, so the generator is asked for the reference instant twice
  // and the fixtures use the second answer.
  generator.next(kReference);
  return generator;
}

SharedSnapshotFile fileOf(SharedMachine machine, WallTime writtenAt) {
  machine.info = MachineInfo::demo();
  machine.status = MachineStatus::live;
  machine.isMadeUp = false;
  SharedSnapshotFile file;
  file.writtenAt = writtenAt;
  file.machines = {std::move(machine)};
  return file;
}

// No values give nullopt, so a gap stays a gap and nothing is divided by zero; 2 and 4 give 3.
std::optional<double> mean(const std::vector<double>& values) {
  if (values.empty()) return std::nullopt;
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

WidgetSheet sheet(const WidgetStyle& style, const SharedSnapshotFile& source, std::chrono::seconds after) {
  return {style, WidgetContent(source, style, source.writtenAt + after, DropdownScreenshots::lastSeenFormat())};
}

}  // namespace

SharedSnapshotFile liveFile() {
  MockGenerator generator = startedGenerator();
  SharedMachine machine;
  MetricsSnapshot last;
  for (int s = 0; s < SharedMachine::seriesSeconds; ++s) {
    last = generator.next(kReference + std::chrono::seconds(s));
    // A missing load is stored as nullopt, so that index and second stay equal.
    machine.cpuLoad.push_back(last.cpu ? last.cpu->overallLoad() : std::nullopt);
    machine.gpuLoad.push_back(last.gpu ? last.gpu->load : std::nullopt);
  }
  machine.snapshot = last;
  return fileOf(std::move(machine), last.timestamp);
}

SharedSnapshotFile hourFile(int hours) {
  MockGenerator generator = startedGenerator();
  const int seconds = hours * 3600;
  std::map<WidgetStat, std::vector<double>> minute;
  std::map<WidgetStat, OptionalSeries> minutes;
  std::map<CoreType, std::vector<double>> coreLoads;
  MetricsSnapshot last;
  for (int s = 0; s < seconds; ++s) {
    last = generator.next(kReference + std::chrono::seconds(s));
    // Core loads count only in the last hour: from second 39600 of 43200 when `hours` is 12.
    if (s >= seconds - 3600 && last.cpu)
      for (const CoreStats& core : last.cpu->cores) coreLoads[core.type].push_back(core.load);
    for (WidgetStat stat : allCases<WidgetStat>())
      if (auto value = widgetStatValue(last, stat)) minute[stat].push_back(*value);
    // Seconds 59, 119 and so on close a minute, so 12 hours give 720 entries per statistic.
    if (s % 60 != 59) continue;
    for (WidgetStat stat : allCases<WidgetStat>()) {
      // A statistic without a value in this minute still gets an entry, nullopt, which keeps the
      // series of all statistics aligned.
      minutes[stat].push_back(mean(minute[stat]));
      minute[stat].clear();
    }
  }
  SharedMachine machine;
  machine.snapshot = slimmedForWidgets(last);
  // The ribbon is made from the whole run, while the series below are cut to the last hour.
  machine.heatRibbon = SharedSnapshotFile::heatCells(minutes[WidgetStat::cpuTemp]);
  std::map<WidgetStat, OptionalSeries> lastHour;
  for (auto& [stat, series] : minutes) {
    // The minimum keeps the start iterator inside a series that is shorter than lastHourMinutes.
    const std::size_t keep = std::min<std::size_t>(series.size(), SharedMachine::lastHourMinutes);
    lastHour[stat] = OptionalSeries(series.end() - static_cast<std::ptrdiff_t>(keep), series.end());
  }
  machine.lastHour = std::move(lastHour);
  std::map<CoreType, double> coreHour;
  // A type enters the map only with its first load, so mean has a value to dereference.
  for (const auto& [type, loads] : coreLoads) coreHour[type] = *mean(loads);
  machine.coreHour = std::move(coreHour);
  return fileOf(std::move(machine), last.timestamp);
}

const SharedSnapshotFile& file(const WidgetStyle& style) {
  // The first call builds all three, whatever the style; later calls only choose. The twelve-hour
  // file alone steps through 43200 seconds.
  static const SharedSnapshotFile live = liveFile(), hour = hourFile(1), halfDay = hourFile(12);
  switch (style.layout.kind) {
    case Case::small:
    case Case::rings:
    case Case::medium: return live;
    case Case::heat: return halfDay;
    default: return hour;
  }
}

const ScreenshotEntries& entries() {
  static const ScreenshotEntries list = [] {
    const MachineInfo& demo = MachineInfo::demo();
    using S = WidgetStyle::Size;
    const WidgetStyle stat = WidgetStyle::stat(WidgetStat::cpuTemp, demo);
    const WidgetStyle heatMedium = WidgetStyle::heat(S::medium, demo);
    const auto fresh = [](const WidgetStyle& style) { return sheet(style, file(style), 0s); };
    // Uses the same file as the fresh picture; only the viewing instant moves, to oldAfter past
    // the writing.
    const auto old = [](const WidgetStyle& style) { return sheet(style, file(style), WidgetAge::oldAfter); };
    const auto stopped = [](const WidgetStyle& style) {
      const SharedSnapshotFile& source = file(style);
      return sheet(style, source.stopping(std::nullopt, source.writtenAt), 0s);
    };
    // The widgets that show temperatures, again in Celsius: the settings page shows these
    // pictures to a user who reads Celsius.
    const auto inCelsius = [&](const WidgetStyle& style) {
      // The scope covers only the making of the content and ends with this call, so the entry
      // carries Celsius as well for the drawing.
      TemperatureUnitScope unit(TemperatureUnit::celsius);
      return fresh(style);
    };
    const std::vector<std::pair<std::string, WidgetSheet>> sheets{
        {"widget-small.png", fresh(WidgetStyle::small())},
        {"widget-old-small.png", old(WidgetStyle::small())},
        {"widget-old-medium.png", old(WidgetStyle::medium())},
        {"widget-old-rings.png", old(WidgetStyle::rings())},
        {"widget-old-stat.png", old(stat)},
        {"widget-old-heat.png", old(heatMedium)},
        {"widget-stopped-small.png", stopped(WidgetStyle::small())},
        {"widget-stopped-medium.png", stopped(WidgetStyle::medium())},
        {"widget-rings.png", fresh(WidgetStyle::rings())},
        {"widget-medium.png", fresh(WidgetStyle::medium())},
        {"widget-large.png", fresh(WidgetStyle::large())},
        {"widget-stat.png", fresh(stat)},
        {"widget-cores.png", fresh(WidgetStyle::cores(demo))},
        {"widget-power.png", fresh(WidgetStyle::power(demo))},
        {"widget-memory-small.png", fresh(WidgetStyle::memory(S::small, demo))},
        {"widget-memory-medium.png", fresh(WidgetStyle::memory(S::medium, demo))},
        {"widget-heat-small.png", fresh(WidgetStyle::heat(S::small, demo))},
        {"widget-heat-medium.png", fresh(heatMedium)},
    };
    const std::vector<std::pair<std::string, WidgetSheet>> celsiusSheets{
        {"widget-small-celsius.png", inCelsius(WidgetStyle::small())},
        {"widget-medium-celsius.png", inCelsius(WidgetStyle::medium())},
        {"widget-large-celsius.png", inCelsius(WidgetStyle::large())},
        {"widget-rings-celsius.png", inCelsius(WidgetStyle::rings())},
        {"widget-stat-celsius.png", inCelsius(stat)},
        {"widget-heat-small-celsius.png", inCelsius(WidgetStyle::heat(S::small, demo))},
        {"widget-heat-medium-celsius.png", inCelsius(heatMedium)},
    };
    ScreenshotEntries out;
    for (const auto& [name, widget] : sheets) out.push_back({name, View(widget), std::nullopt});
    for (const auto& [name, widget] : celsiusSheets) out.push_back({name, View(widget), TemperatureUnit::celsius});
    return out;
  }();
  return list;
}

}  // namespace WidgetScreenshots
}  // namespace vorbel
