/*
 * Joins a cached finished part of a history series with a running part that is read afresh on each
 * call. Entries are found by key and worst flag, and an entry is refilled when its store, range or
 * minute stamp no longer matches.
 */
#include "MonitorUI/DetailWindow/SeriesMemo.h"

#include <algorithm>

namespace vorbel {

// The reference points into a vector, so it holds only until the next call that adds an entry.
SeriesMemo::Kept& SeriesMemo::keptFor(const SeriesKey& key, bool worst) {
  const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.key == key && k.worst == worst; });
  if (found != kept_.end()) return *found;
  return kept_.emplace_back(Kept{.key = key, .worst = worst});
}

std::vector<TimedValue> SeriesMemo::series(const std::shared_ptr<const HistoryStore>& store, const SeriesKey& key,
                                           HistoryRange range, bool worst) {
  return chartSeries(store, key, range, worst).points();
}

ChartSeries SeriesMemo::chartSeries(const std::shared_ptr<const HistoryStore>& store, const SeriesKey& key,
                                    HistoryRange range, bool worst) {
  if (isLive(range)) return runningSeries(*store, key, range, worst);
  Kept& kept = keptFor(key, worst);
  // Read first: it registers the view's observation of the store even when nothing is read.
  const HistoryStore::MinuteStamp stamp = store->minuteStamp();
  // A new entry has a null store and so is read at once. Holding the store also keeps its address
  // from being reused by another store that would then match.
  if (kept.store != store || kept.range != range || kept.stamp != stamp) {
    kept.finished = std::make_shared<const ChartSeries::Finished>(finishedSeries(*store, key, range, worst));
    kept.store = store;
    kept.range = range;
    kept.stamp = stamp;
    ++finishedReads_;
  }
  return ChartSeries(kept.finished, runningSeries(*store, key, range, worst));
}

}  // namespace vorbel
