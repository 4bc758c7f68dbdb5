#pragma once
// The series of a view's charts as series() gives them, with each series' finished minutes or
// hours kept until the store's minute stamp changes: a chart over a long range is evaluated
// with every sample for its newest second, and reads its 1,440 minutes once a minute, not once
// a second. Each view that reads series keeps one in its state; main thread only.
#include "MonitorUI/DetailWindow/ChartSeries.h"
#include "MonitorUI/DetailWindow/HistoryRange.h"
#include "ZidedezUzar/History/HistoryStore.h"

#include <memory>
#include <vector>

namespace vorbel {

class SeriesMemo {
 public:
  // series(*store, key, range, worst), reading the finished part only when it may have changed.
  std::vector<TimedValue> series(const std::shared_ptr<const HistoryStore>& store, const SeriesKey& key,
                                 HistoryRange range, bool worst);
  // The same points with the finished part shared by every call until it is read again.
  ChartSeries chartSeries(const std::shared_ptr<const HistoryStore>& store, const SeriesKey& key, HistoryRange range,
                          bool worst);
  // How often a finished part was read from a store.
  int finishedReads() const { return finishedReads_; }

 private:
  // One series' finished part, for the store, range and stamp it was read at.
  struct Kept {
    SeriesKey key;
    bool worst = false;
    std::shared_ptr<const HistoryStore> store;
    HistoryRange range = HistoryRange::fiveMinutes;
    HistoryStore::MinuteStamp stamp;
    std::shared_ptr<const ChartSeries::Finished> finished;
  };
  Kept& keptFor(const SeriesKey& key, bool worst);

  std::vector<Kept> kept_;
  int finishedReads_ = 0;
};

}  // namespace vorbel
