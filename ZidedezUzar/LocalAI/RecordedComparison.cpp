/*
 * Sorts recorded requests by start, builds a rate range from the first five comparable ones and
 * gives each later one a trend against it. The constructor does all the judging in a single
 * forward pass, and the lookups afterwards only read the stored runs and trends. Requests that
 * overlap, an unconfirmed series or skipped files leave every run unpaired.
 */
#include "ZidedezUzar/LocalAI/RecordedComparison.h"

#include <algorithm>

namespace vorbel {

namespace {

using Trend = RecordedComparison::Trend;

constexpr std::size_t baselineSize = 5;
constexpr double slowdownSpanSeconds = 30;
constexpr double streakGapSeconds = 60;

double seconds(WallTime time) { return static_cast<double>(time.time_since_epoch().count()) / 1000.0; }
double startSeconds(const RecordedRequest& run) { return seconds(run.start); }
// requestMs and completionMs are both offsets from the run's own start, so they must be added to
// it before two runs can be compared.
double requestMoment(const RecordedRequest& run) {
  return startSeconds(run) + static_cast<double>(run.requestMs) / 1000.0;
}
double completionMoment(const RecordedRequest& run) {
  return startSeconds(run) + static_cast<double>(run.completionMs) / 1000.0;
}

// The earlier request was still running more than 1 s after the later one was sent.
bool overlaps(const std::vector<RecordedRequest>& runs) {
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const RecordedRequest& prev = runs[i - 1];
    const RecordedRequest& cur = runs[i];
    // Equal starts count as overlapping whatever the durations.
    if (cur.start == prev.start) return true;
    const double gap = startSeconds(cur) - startSeconds(prev);
    const double stillRunning =
        (static_cast<double>(prev.completionMs) - static_cast<double>(cur.requestMs)) / 1000.0;
    // With starts 10 s apart, a completion at 12,500 ms and the next request at 1,000 ms, 11 <
    // 11.5 reports an overlap; a completion at 12,000 ms does not.
    if (gap + 1 < stillRunning) return true;
  }
  return false;
}

}  // namespace

RecordedComparison::RecordedComparison(std::vector<RecordedRequest> requests, bool confirmed_,
                                       std::int64_t skippedFiles_)
    : runs(std::move(requests)), confirmed(confirmed_), skippedFiles(skippedFiles_) {
  // The overlap check and the pass below compare neighbours, so they need ascending starts; runs
  // with equal starts keep their given order.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const RecordedRequest& a, const RecordedRequest& b) { return a.start < b.start; });
  trends.assign(runs.size(), Trend::unpaired);
  if (!confirmed || skippedFiles != 0 || overlaps(runs)) return;

  double bottom = 0;
  double top = 0;
  int streak = 0;
  // The request moment of the streak's first request, once a streak runs.
  bool streakRunning = false;
  double streakStart = 0;
  bool slowedDown = false;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RecordedRequest& run = runs[i];
    // Until a baseline exists, the run is compared with itself; afterwards the first baseline run
    // stays the reference for the whole series.
    const RecordedRequest& reference = baselineIndices.empty() ? run : runs[baselineIndices.front()];
    if (!run.matches(reference) || !run.rate) {
      // The run stays unpaired and ends any slowdown, so the next in-range run is within, not
      // recovered. Baseline runs gathered so far are kept and need not be adjacent.
      streak = 0;
      streakRunning = false;
      slowedDown = false;
      continue;
    }
    const double rate = *run.rate;
    if (baselineIndices.size() < baselineSize) {
      baselineIndices.push_back(static_cast<std::int64_t>(i));
      trends[i] = Trend::baseline;
      if (baselineIndices.size() == baselineSize) {
        std::vector<double> rates;
        for (std::int64_t index : baselineIndices) rates.push_back(*runs[index].rate);
        std::sort(rates.begin(), rates.end());
        bottom = rates.front();
        // Index 2 is the middle of five sorted rates: 44, 40, 43, 41, 42 give bottom 40, median 42
        // and top 44.
        baselineMedian = rates[2];
        top = rates.back();
      }
      continue;
    }
    const double moment = requestMoment(run);
    // A long pause restarts the streak but leaves slowedDown set, so a later run within the range
    // still counts as recovered.
    if (i > 0 && moment - completionMoment(runs[i - 1]) > streakGapSeconds) {
      streak = 0;
      streakRunning = false;
    }
    if (rate >= bottom) {
      streakRunning = false;
      // Above wins over recovered, yet either one closes the slowdown.
      trends[i] = rate > top ? Trend::above : slowedDown ? Trend::recovered : Trend::within;
      slowedDown = false;
      streak = 0;
    } else {
      ++streak;
      if (!streakRunning) streakStart = moment;
      streakRunning = true;
      const double span = completionMoment(run) - streakStart;
      // Requests sent at 0, 12 and 24 s, the last completing at 31 s, make the third slow. The
      // first two stay below, as earlier trends are not rewritten.
      if (streak >= 3 && span >= slowdownSpanSeconds) {
        trends[i] = Trend::slow;
        slowedDown = true;
      } else {
        trends[i] = Trend::below;
      }
    }
  }
}

std::vector<std::int64_t> RecordedComparison::slowdownOnsets() const {
  std::vector<std::int64_t> onsets;
  for (std::size_t i = 0; i < trends.size(); ++i) {
    // A streak restarted by a pause passes through below again, so it can yield a second onset
    // without a recovery between.
    if (trends[i] == Trend::slow && (i == 0 || trends[i - 1] != Trend::slow)) {
      onsets.push_back(static_cast<std::int64_t>(i));
    }
  }
  return onsets;
}

std::optional<std::int64_t> RecordedComparison::pinnedIndex(const std::optional<std::string>& identity,
                                                            std::int64_t through) const {
  // Rejecting an out-of-range index here keeps the downward walk inside runs.
  if (!identity || through < 0 || through >= static_cast<std::int64_t>(runs.size())) return std::nullopt;
  for (std::int64_t i = through; i >= 0; --i) {
    if (runs[i].modelIdentity() == identity) return i;
  }
  return std::nullopt;
}

std::optional<std::int64_t> RecordedComparison::latestMatch(const RecordedRequest& request) const {
  for (std::int64_t i = static_cast<std::int64_t>(runs.size()) - 1; i >= 0; --i) {
    if (request.matches(runs[i])) return i;
  }
  return std::nullopt;
}

}  // namespace vorbel
