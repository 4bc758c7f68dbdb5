/*
 * Rebuilds the panel's rows, warnings and held levels from the board, on going live and after
 * board changes while live. An observation fires once, so the path is a loop: readTracked arms it,
 * its callback posts boardChanged to the main executor, and that arms the next one. The
 * isWatching_ flag keeps a single observation armed. Warning watches and heat holds carry over
 * from one rebuild to the next.
 */
#include "MonitorUI/FloatingPanel/FloatingPanelModel.h"

#include "MonitorUI/FloatingPanel/FloatingPanelStat.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"

namespace vorbel {
namespace {

// Live with a snapshot: the rows that raise warnings and hold levels.
const MetricsSnapshot* liveSnapshot(const MachineCardModel& row) {
  // The pointer leads into the row, so it is valid only while that row lives and stays unchanged.
  if (row.presence != MachineCardModel::Presence::live || row.entry.status != MachineStatus::live || !row.entry.snapshot)
    return nullptr;
  return &*row.entry.snapshot;
}

}  // namespace

FloatingPanelModel::FloatingPanelModel(std::function<MachineBoard()> board, std::function<Instant()> now, MainExecutor& main,
                                       std::function<LastSeenFormat()> lastSeenFormat)
    : board_(std::move(board)), now_(std::move(now)), main_(main), lastSeenFormat_(std::move(lastSeenFormat)) {}

// Posted work holds the weak pointer: it finds either no pointer or a null one, and leaves the
// model alone.
FloatingPanelModel::~FloatingPanelModel() { *self_ = nullptr; }

void FloatingPanelModel::setLive(bool live) {
  if (isLive_.get() == live) return;
  isLive_ = live;
  if (!live) return;  // an armed observation fires once more and ends the chain
  // Going live, off and live again before any board change leaves the first observation armed. A
  // plain read is enough then; a tracked one would start a second chain.
  if (isWatching_) {
    rebuild(board_());
    return;
  }
  rebuild(readTracked());
}

MachineBoard FloatingPanelModel::readTracked() {
  isWatching_ = true;
  std::weak_ptr<FloatingPanelModel*> weak = self_;
  // The callback captures the executor itself and a weak pointer, not this, because it may run on
  // another thread after the model is gone.
  return withObservationTracking([this] { return board_(); },
                                 [weak, &main = main_] {
                                   main.post([weak] {
                                     auto self = weak.lock();
                                     if (self && *self) (*self)->boardChanged();
                                   });
                                 });
}

void FloatingPanelModel::boardChanged() {
  // The observation has been used up, so the flag is cleared before the live check; otherwise a
  // later setLive(true) would believe it is still followed and never arm again.
  isWatching_ = false;
  if (!isLive_.get()) return;
  rebuild(readTracked());
}

void FloatingPanelModel::rebuild(const MachineBoard& board) {
  // One time and one format serve the whole pass, so the rows agree with each other.
  const Instant now = now_();
  const LastSeenFormat format = lastSeenFormat_();
  std::vector<MachineCardModel> rows;
  for (const MachineEntry& entry : board.machines()) rows.push_back(MachineCardModel::build(entry, {}, {}, now, format));
  rows_ = rows;
  warnings_ = warningsOf(rows);
  heldLevels_ = heldLevelsOf(rows);
}

std::map<MachineID, FloatingPanelWarning> FloatingPanelModel::warningsOf(const std::vector<MachineCardModel>& rows) {
  std::map<MachineID, FloatingPanelWarning> out;
  for (const MachineCardModel& row : rows) {
    const MetricsSnapshot* snapshot = liveSnapshot(row);
    if (!snapshot) {
      // Dropping the watch makes a machine that comes back start afresh, with nothing remembered
      // from before it went away.
      watches_.erase(row.id);
      continue;
    }
    if (auto warning = watches_[row.id].update(*snapshot)) out[row.id] = *warning;
  }
  return out;
}

std::map<MachineID, HeldLevels> FloatingPanelModel::heldLevelsOf(const std::vector<MachineCardModel>& rows) {
  static const FloatingPanelLayout general = definition(FloatingPanelBuiltIn::general);
  std::map<MachineID, HeldLevels> out;
  for (const MachineCardModel& row : rows) {
    const MetricsSnapshot* snapshot = liveSnapshot(row);
    if (!snapshot) {
      holds_.erase(row.id);
      continue;
    }
    HeldLevels current;
    for (const FloatingPanelItem& item : FloatingPanelItem::allCases()) {
      if (!item.canRunHot()) continue;
      FloatingPanelStat stat = FloatingPanelStat::make(item, snapshot, row.entry.info.chip, general, std::nullopt);
      if (stat.level) current[item] = *stat.level;
    }
    // The hold is updated even when no cell has a level, so it learns that cells have cooled. Time
    // is taken from the snapshot, not from the clock.
    out[row.id] = holds_[row.id].update(current, snapshot->timestamp);
  }
  return out;
}

}  // namespace vorbel
