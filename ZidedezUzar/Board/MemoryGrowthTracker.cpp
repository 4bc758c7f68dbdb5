/*
 * Keeps a short list of timed memory readings per app and, when asked, turns each list into a
 * growth rate and the seconds until the headroom is gone. Readings come in through add(), which
 * trims and replaces the lists and expects them in time order. The judging is left to
 * growthRate(), which holds no state, so forecasts() can be called repeatedly between readings.
 */
#include "ZidedezUzar/Board/MemoryGrowthTracker.h"

#include <algorithm>
#include <set>

#include "ZidedezUzar/Board/DiskFillForecast.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/Units.h"

namespace vorbel {

namespace {

using namespace std::chrono_literals;

constexpr auto kLongestGap = 15s;
constexpr auto kKeptReads = 180s;
constexpr auto kRateWindow = 60s;
constexpr std::uint64_t kFreshStartDrop = 256'000'000;
constexpr std::int64_t kSmallestRise = 20'000'000;  // a step of this or more is a rise
constexpr double kLeastRate = 2'147'483'648.0 / 60;  // 2 GiB a minute

// Unsigned subtraction wraps, and the cast turns the wrapped value back into a negative step: 5
// minus 8 gives -3. Without the cast a shrinking app would show a huge rise.
std::int64_t signedDifference(std::uint64_t later, std::uint64_t earlier) {
  return static_cast<std::int64_t>(later - earlier);
}

}  // namespace

std::string MemoryGrowthForecast::sentence(std::string_view machine) const {
  const std::string perMinute =
      StatFormat::compactNumber(bytesPerSecond * 60 / Units::bytesPerGiB).value_or("0");
  return family + " is growing " + perMinute + " GB a minute. About " +
         forecastDurationPhrase(secondsLeft) + " until " + std::string(machine) + " runs out.";
}

std::string MemoryGrowthTracker::key(const ProcessUsage& usage) {
  return usage.bundleID.value_or(usage.name);
}

void MemoryGrowthTracker::reset() {
  families_.clear();
  // Without this, a next reading with an earlier time than the last one would be ignored.
  lastRead_.reset();
}

void MemoryGrowthTracker::add(const std::optional<ProcessStats>& processes) {
  if (!processes || !processes->readAt) return;
  const WallTime at = *processes->readAt;
  if (lastRead_) {
    if (at <= *lastRead_) return;
    if (at - *lastRead_ > kLongestGap) families_.clear();
  }
  lastRead_ = at;

  std::set<std::string> met;
  for (const ProcessUsage& usage : processes->topByMemory) {
    std::string familyKey = key(usage);
    if (!met.insert(familyKey).second) continue;  // the first entry of a key wins
    std::vector<Read> reads;
    if (auto found = families_.find(familyKey); found != families_.end()) {
      reads = std::move(found->second.reads);
    }
    // The first test keeps the unsigned subtraction from wrapping. A fall of 300 MB counts as a
    // restart and drops the old reads; one of 200 MB stays in the list as a negative step.
    if (!reads.empty() && reads.back().bytes > usage.memoryBytes &&
        reads.back().bytes - usage.memoryBytes > kFreshStartDrop) {
      reads.clear();
    }
    reads.push_back({at, usage.memoryBytes});
    std::erase_if(reads, [&](const Read& read) { return at - read.at > kKeptReads; });
    families_[familyKey] = Family{usage.name, std::move(reads)};
  }
  // An app absent from a single reading loses its reads and needs at least five new ones before it
  // can be forecast again.
  std::erase_if(families_, [&](const auto& entry) { return !met.contains(entry.first); });
}

// Seven reads 10 s apart, each 0.4 GiB above the one before, span 60 s and 2.4 GiB. All six steps
// are rises, the largest is about 17 % of the total, and 2.4 GiB a minute is returned. Steps of
// 0.3 GiB would fail at 1.8 GiB a minute.
std::optional<double> MemoryGrowthTracker::growthRate(const std::vector<Read>& allReads) {
  if (allReads.empty()) return std::nullopt;
  const WallTime newest = allReads.back().at;
  auto begin = std::find_if(allReads.begin(), allReads.end(),
                            [&](const Read& read) { return newest - read.at <= kRateWindow; });
  // The window starts at the first rise of at least 20 MB.
  while (allReads.end() - begin >= 2 && signedDifference(begin[1].bytes, begin[0].bytes) < kSmallestRise) {
    ++begin;
  }
  const std::vector<Read> reads(begin, allReads.end());
  // Five reads give at least four steps, so the last check can look at the final two.
  if (reads.size() < 5) return std::nullopt;
  const Read& first = reads.front();
  const Read& last = reads.back();
  if (first.bytes >= last.bytes) return std::nullopt;
  const double total = static_cast<double>(last.bytes - first.bytes);
  const double elapsed = std::chrono::duration<double>(last.at - first.at).count();
  if (elapsed < 30 || total < static_cast<double>(leastGrowthBytes)) return std::nullopt;

  std::vector<std::int64_t> steps;
  for (std::size_t i = 1; i < reads.size(); ++i) {
    steps.push_back(signedDifference(reads[i].bytes, reads[i - 1].bytes));
  }
  const auto isRise = [](std::int64_t step) { return step >= kSmallestRise; };
  const auto rises = std::count_if(steps.begin(), steps.end(), isRise);
  if (static_cast<double>(rises) < 0.7 * static_cast<double>(steps.size())) return std::nullopt;
  // No single jump may make up more than 40 % of the growth.
  if (static_cast<double>(*std::max_element(steps.begin(), steps.end())) > total * 0.4) {
    return std::nullopt;
  }
  // Still growing at the end of the window.
  if (!isRise(steps[steps.size() - 1]) && !isRise(steps[steps.size() - 2])) return std::nullopt;

  const double rate = total / elapsed;
  if (rate < kLeastRate) return std::nullopt;
  return rate;
}

std::vector<MemoryGrowthForecast> MemoryGrowthTracker::forecasts(std::uint64_t headroomBytes) const {
  std::vector<MemoryGrowthForecast> result;
  for (const auto& [familyKey, family] : families_) {
    if (runnerKindForExecutable(family.name)) continue;
    const auto rate = growthRate(family.reads);
    if (!rate) continue;
    // The rate is at least kLeastRate here, so this never divides by zero. A headroom of 0 gives 0
    // seconds and is still reported.
    const double secondsLeft = static_cast<double>(headroomBytes) / *rate;
    if (secondsLeft > horizon) continue;
    result.push_back({familyKey, family.name, *rate, secondsLeft});
  }
  std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
    if (a.secondsLeft != b.secondsLeft) return a.secondsLeft < b.secondsLeft;
    return a.id < b.id;
  });
  return result;
}

}  // namespace vorbel
