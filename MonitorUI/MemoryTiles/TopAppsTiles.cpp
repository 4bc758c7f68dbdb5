/*
 * Turns a machine's process lists into tiles for the apps that use the most memory, disk and GPU.
 * Each model's constructor settles on one content state, such as offline, no reading, quiet or
 * rows, and the tile's body draws the line or the rows for that state. The lists are taken in the
 * order they arrive; nothing here sorts them. Offline is tested before missing data, because an
 * entry that is not live yields no processes either.
 */
#include "MonitorUI/MemoryTiles/TopAppsTiles.h"

#include "MonitorUI/Charts/AppIconTile.h"
#include "MonitorUI/Charts/AppUsageRow.h"
#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/YourAppsNote.h"
#include "MonitorUI/Controls/AppIconProviding.h"
#include "MonitorUI/HistoryTiles/UnreportedReading.h"
#include "MonitorUI/MemoryTiles/TileWell.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/LocalAI/LeftoverLine.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/StatName.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace vorbel {
namespace {

constexpr std::size_t kShown = YourApps::listLength;
constexpr double kGiB = 1073741824.0;

// The snapshot's own lists, not a copy: each tile's body reads them at every sample.
const std::optional<ProcessStats>& liveProcesses(const MachineEntry& entry) {
  // Gives the returned reference something that outlives the call. Otherwise the reference points
  // into the entry, which must stay alive while it is used.
  static const std::optional<ProcessStats> none;
  if (entry.status != MachineStatus::live || !entry.snapshot) return none;
  return entry.snapshot->processes;
}

std::optional<std::string> processDetail(std::int64_t count) {
  // One process is the plain case and gets no detail; 3 gives "3 processes".
  if (count < 2) return std::nullopt;
  return std::to_string(count) + " processes";
}

// The scale must be above zero. The models see to that with a floor of 1 GiB or 1'000'000 bytes
// per second.
double share(double value, double scale) { return std::clamp(value / scale, 0.0, 1.0); }

// At most kShown entries from the front. The span borrows the list, so the list has to outlive it.
std::span<const ProcessUsage> firstShown(const std::vector<ProcessUsage>& list) {
  return {list.data(), std::min(list.size(), kShown)};
}

// Both a missing provider and a missing icon are allowed for: the rows pass a placeholder symbol
// along with the icon.
AppIcon iconOf(AppIconProviding* icons, const std::optional<std::string>& bundleID, std::int32_t pid) {
  return icons ? icons->icon(bundleID, pid) : nullptr;
}

// Shared by the memory and disk tiles, so that names, bars and values line up at the same widths
// in both.
View appRow(AppIcon icon, const std::string& name, double fill, Color barColor, const StatText& value,
            std::string spokenLabel, std::optional<std::string> detail, bool moves, const Theme::Colors& c) {
  return AppUsageRow{.icon = std::move(icon),
                     .placeholderSymbol = "app.dashed",
                     .placeholderWeight = FontWeight::semibold,
                     .name = name,
                     .nameWidth = 96,
                     .fill = fill,
                     .barColor = barColor,
                     .barShape = AppUsageRow::BarShape::capsule(),
                     .value = ValueText(value, 17, 12, FontWeight::semibold, FontWeight::medium, c.text1, c.text3, 2),
                     .valueWidth = 56,
                     .spokenLabel = std::move(spokenLabel),
                     .detail = std::move(detail),
                     .stateSlot = std::nullopt,
                     .moves = moves};
}

// The tile frame with its header, and the line of a state without rows.
View listTile(ChartHeader header, ViewList body, const EnvironmentValues& env) {
  ViewList children{std::move(header)};
  children.insert(children.end(), body.begin(), body.end());
  return tileWell(std::move(children), 10, 20, env);
}

View rowsStack(ViewList rows) { return VStack(HorizontalAlignment::center, 6, std::move(rows)); }

// The rows, then, under a list with room to spare, whose apps it lists.
void pushRows(ViewList& body, ViewList rows, const Theme::Colors& c) {
  // Counted before the rows are moved away, since the note depends on how many there are.
  const std::size_t count = rows.size();
  body.push_back(rowsStack(std::move(rows)));
  if (std::optional<View> note = YourApps::noteUnder(count, c.text3)) body.push_back(*note);
}

// The line an app tile shows when the machine is offline or sends no app readings.
template <class Content>
void pushMissingLine(ViewList& body, const Content& content, const Theme::Colors& c, bool centered) {
  // A template because the tiles' content variants differ; each has these two states. For any
  // other state nothing is added, and the tile's body handles it.
  if (std::holds_alternative<TileOffline>(content)) body.push_back(tileStateLine("Offline", c.off, centered));
  if (std::holds_alternative<TileNoReading>(content)) body.push_back(tileStateLine("No app data", c.off, centered));
}

}  // namespace

// Memory apps.

std::string Tile24TopMemoryAppsModel::Row::spokenLabel() const {
  // With two processes, number 1.5 and unit GB this reads "Name, 2 processes, 1.5 GB"; without a
  // detail that part and its comma drop out.
  return name + ", " + (detail ? *detail + ", " : std::string()) + value.number + " " + value.unit;
}

Tile24TopMemoryAppsModel::Tile24TopMemoryAppsModel(const std::optional<ProcessStats>& processes, bool offline) {
  if (offline) {
    content = TileOffline{};
    return;
  }
  if (!processes) {
    content = TileNoReading{};
    return;
  }
  // Set whether or not there are rows; the body shows it just beneath rows.
  leftoverLine = vorbel::leftoverLine(*processes);
  const auto candidates = firstShown(processes->topByMemory);
  double scale = 0;
  for (const ProcessUsage& p : candidates) scale = std::max(scale, double(p.memoryBytes) / kGiB);
  // Bars are relative to the largest app, but never to less than 1 GiB, so a lone app with 0.5 GiB
  // fills half its bar instead of all of it. With apps of 4 and 1 GiB the shares are 1 and 0.25.
  if (!std::isfinite(scale) || !(scale > 1)) scale = 1;
  std::vector<Row> rows;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const ProcessUsage& p = candidates[i];
    rows.push_back({int(i), p.pid, p.name, p.bundleID, processDetail(p.processCount),
                    StatFormat::memoryAmountText(p.memoryBytes), share(double(p.memoryBytes) / kGiB, scale)});
  }
  // An empty list becomes the quiet state, so content that holds rows has at least one.
  if (rows.empty()) content = TileQuiet{};
  else content = std::move(rows);
}

Tile24TopMemoryAppsModel::Tile24TopMemoryAppsModel(const MachineEntry& entry)
    : Tile24TopMemoryAppsModel(liveProcesses(entry), entry.isOffline()) {}

View Tile24TopMemoryApps::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  ChartHeader header{StatName::memoryApps.full(), StatName::memoryApps.symbol(), std::nullopt, labels};
  ViewList body;
  pushMissingLine(body, model.content, c, false);
  if (std::holds_alternative<TileQuiet>(model.content)) body.push_back(tileStateLine("No memory use from your apps", c.text2, false));
  if (const auto* rows = std::get_if<std::vector<Tile24TopMemoryAppsModel::Row>>(&model.content)) {
    const bool moves = liveLevelMoves(env, machine);
    ViewList views;
    for (const auto& r : *rows) {
      // The id is the row's slot, not its process. When another app moves into the slot, the row
      // remains the same view and its bar can move to the new share.
      views.push_back(appRow(iconOf(icons, r.bundleID, r.pid), r.name, r.barShare, c.coreA, r.value, r.spokenLabel(),
                             r.detail, moves, c)
                          .id(ViewId(r.slot)));
    }
    // These steps are spelled out instead of calling pushRows, because the leftover line has to
    // stand between the rows and the note. The count is again taken before the move.
    const std::size_t count = views.size();
    body.push_back(rowsStack(std::move(views)));
    if (model.leftoverLine) {
      body.push_back(Text(*model.leftoverLine)
                         .font(Font::system(12))
                         .foregroundColor(c.text3)
                         .accessibilityLabel(*model.leftoverLine));
    }
    if (std::optional<View> note = YourApps::noteUnder(count, c.text3)) body.push_back(*note);
  }
  return listTile(std::move(header), std::move(body), env);
}

// Disk apps.

Tile26TopDiskAppsModel::Row::Row(int slot, const ProcessUsage& usage, double scale)
    : slot(slot),
      pid(usage.pid),
      name(usage.name),
      bundleID(usage.bundleID),
      detail(processDetail(usage.processCount)),
      total(StatFormat::networkRateText(usage.diskReadBytesPerSecond + usage.diskWriteBytesPerSecond)) {
  const double r = usage.diskReadBytesPerSecond, w = usage.diskWriteBytesPerSecond;
  // Read and write are drawn as one bar. A sum that is not a number has no length and leaves the
  // bar empty, while an infinite one is clamped to full.
  const double s = share(r + w, scale);
  barShare = std::isnan(s) ? 0 : s;
  // The row shows the sum, but the spoken text gives reads and writes apart. It is built in the
  // constructor's body, once name and detail are set.
  spokenLabel = name + ", " + (detail ? *detail + ", " : std::string()) + "reads " + StatFormat::networkRate(r) +
                ", writes " + StatFormat::networkRate(w);
}

Tile26TopDiskAppsModel::Tile26TopDiskAppsModel(const std::optional<ProcessStats>& processes, bool offline) {
  if (offline) {
    content = TileOffline{};
    return;
  }
  if (!processes) {
    content = TileNoReading{};
    return;
  }
  const auto candidates = firstShown(processes->topByDisk);
  double scale = 0;
  for (const ProcessUsage& p : candidates) {
    // Rates that are not finite are kept out of the scale: an infinite one would shrink the bars
    // of all the others to nothing.
    if (std::isfinite(p.diskBytesPerSecond())) scale = std::max(scale, p.diskBytesPerSecond());
  }
  // The floor keeps light activity looking light: a lone app at 250'000 bytes per second gets a
  // quarter of the bar.
  scale = std::max(scale, 1'000'000.0);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < candidates.size(); ++i) rows.emplace_back(int(i), candidates[i], scale);
  if (rows.empty()) content = TileQuiet{};
  else content = std::move(rows);
}

Tile26TopDiskAppsModel::Tile26TopDiskAppsModel(const MachineEntry& entry)
    : Tile26TopDiskAppsModel(liveProcesses(entry), entry.isOffline()) {}

View Tile26TopDiskApps::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  ChartHeader header{"Disk apps", "internaldrive", std::nullopt, labels};
  ViewList body;
  pushMissingLine(body, model.content, c, true);
  if (std::holds_alternative<TileQuiet>(model.content)) body.push_back(tileStateLine("No disk activity from your apps", c.text2, true));
  if (const auto* rows = std::get_if<std::vector<Tile26TopDiskAppsModel::Row>>(&model.content)) {
    const bool moves = liveLevelMoves(env, machine);
    ViewList views;
    for (const auto& r : *rows) {
      views.push_back(appRow(iconOf(icons, r.bundleID, r.pid), r.name, r.barShare, c.coreB, r.total, r.spokenLabel,
                             r.detail, moves, c)
                          .id(ViewId(r.slot)));
    }
    // There is no leftover line here, so the shared helper can add the rows and the note together.
    pushRows(body, std::move(views), c);
  }
  return listTile(std::move(header), std::move(body), env);
}

// GPU apps.

std::string Tile27TopGPUAppsModel::word(Use use) {
  return use == Use::aLot ? "Using the GPU a lot" : "Using the GPU";
}

Tile27TopGPUAppsModel::Tile27TopGPUAppsModel(const std::optional<ProcessStats>& processes, bool offline,
                                             bool gpuUseUnreported) {
  if (offline) {
    content = TileOffline{};
    return;
  }
  if (!processes) {
    content = TileNoReading{};
    return;
  }
  // A missing GPU list differs from an empty one. Missing means not reported or still measuring,
  // depending on the flag; an empty list falls through to the quiet state.
  if (!processes->topByGPU) {
    if (gpuUseUnreported) content = NotReported{};
    else content = Measuring{};
    return;
  }
  std::vector<Row> rows;
  for (const ProcessUsage& p : firstShown(*processes->topByGPU)) {
    // Shares under 2 % are dropped: 0.01 gives no row, 0.05 reads as using and 0.2 as using a lot.
    // The filter works within the first kShown entries, so a dropped app is not replaced by one
    // further down.
    if (!std::isfinite(p.gpuShare) || p.gpuShare < 0.02) continue;
    // The slot is the number of rows so far, not the index in the list, so dropped apps leave no
    // gaps in the ids.
    rows.push_back({int(rows.size()), p.pid, p.name, p.bundleID, p.gpuShare >= 0.2 ? Use::aLot : Use::using_});
  }
  if (rows.empty()) content = TileQuiet{};
  else content = std::move(rows);
}

Tile27TopGPUAppsModel::Tile27TopGPUAppsModel(const MachineEntry& entry)
    : Tile27TopGPUAppsModel(liveProcesses(entry), entry.isOffline(), isUnreported(UnreportedReading::gpuUse, entry)) {}

View Tile27TopGPUApps::body(BodyContext& cx) const {
  using Model = Tile27TopGPUAppsModel;
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  ChartHeader header{"GPU apps", "custom.graphics.card", std::nullopt, labels};
  ViewList body;
  pushMissingLine(body, model.content, c, true);
  if (std::holds_alternative<Model::Measuring>(model.content)) {
    body.push_back(tileStateLine("Measuring GPU use", c.text2, true));
  }
  if (std::holds_alternative<Model::NotReported>(model.content)) {
    body.push_back(tileStateLine(unreportedText(UnreportedReading::gpuUse), c.off, true));
  }
  if (std::holds_alternative<TileQuiet>(model.content)) {
    body.push_back(tileStateLine("None of your apps is using the GPU", c.text2, true));
  }
  // These rows carry a word in place of a bar and a figure, so they are built here and not by
  // appRow. The name keeps the same width of 96.
  if (const auto* rows = std::get_if<std::vector<Model::Row>>(&model.content)) {
    ViewList views;
    for (const Model::Row& r : *rows) {
      const bool aLot = r.use == Model::Use::aLot;
      const std::string word = Model::word(r.use);
      // The row is spoken as one element, name first and then the word in lower case, which also
      // turns GPU into gpu.
      views.push_back(
          HStack(VerticalAlignment::center, 12,
                 {AppIconTile{iconOf(icons, r.bundleID, r.pid), "app.dashed", FontWeight::semibold},
                  Text(r.name)
                      .font(Font::system(14, FontWeight::medium))
                      .foregroundColor(c.text1)
                      .lineLimit(1)
                      .truncationMode(TruncationMode::tail)
                      .frame(FixedFrame{.width = 96, .alignment = Alignment::leading()}),
                  Text(word)
                      .font(Font::system(13, aLot ? FontWeight::semibold : FontWeight::medium))
                      .foregroundColor(aLot ? c.text1 : c.text2)
                      .lineLimit(1)
                      .minimumScaleFactor(0.7)
                      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::trailing()})})
              .frame(FixedFrame{.height = 34})
              .accessibilityElement(AccessibilityChildBehavior::ignore)
              .accessibilityLabel(r.name + ", " + asciiLowercased(word))
              .id(ViewId(r.slot)));
    }
    pushRows(body, std::move(views), c);
  }
  return listTile(std::move(header), std::move(body), env);
}

}  // namespace vorbel
