/*
 * Estimates when a disk will be full from the free space seen over the last 300 seconds. `add`
 * keeps the samples in strict time order and drops old ones; `forecast` answers only when these
 * show a steady, continuing fall. Each sample holds two figures: `free` gives the trend, and
 * `available` is what is left to fill.
 */
#include "ZidedezUzar/Board/DiskFallTracker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ZidedezUzar/Snapshot/StatFormat.h"
#include "ZidedezUzar/Snapshot/Units.h"

namespace vorbel {

namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kFreshStartRise = 100'000'000;
constexpr auto kWindow = 300s;
constexpr std::int64_t kSmallestFall = -1'000'000;  // a step of this or lower is a fall

double secondsBetween(WallTime from, WallTime to) {
  return std::chrono::duration<double>(to - from).count();
}

std::string rateText(double bytesPerSecond) {
  const double perMinute = bytesPerSecond * 60;
  if (perMinute >= Units::bytesPerGB) {
    return StatFormat::compactNumber(perMinute / Units::bytesPerGB).value_or("0") + " GB a minute";
  }
  // Never shows 0: 5,000 bytes a second is 0.3 MB a minute, which rounds to 0 and is raised to 1.
  const double megabytes = std::max(std::round(perMinute / Units::bytesPerMB), 1.0);
  return fmt::format("{:.0f} MB a minute", megabytes);
}

}  // namespace

std::string forecastDurationPhrase(double seconds) {
  const double minutes = seconds / 60;
  if (minutes < 1.5) return "a minute";
  if (minutes < 10) return fmt::format("{:.0f} minutes", std::round(minutes));
  if (minutes < 60) return fmt::format("{:.0f} minutes", std::round(minutes / 5) * 5);
  // Counts in half hours: 100 minutes is 3.33, rounded to 3 and shown as "1.5 hours"; 230 minutes
  // rounds to 8, "4 hours".
  const double halfHours = std::round(minutes / 30);
  if (halfHours == 2) return "1 hour";
  if (std::fmod(halfHours, 2) == 1) return fmt::format("{:.1f} hours", halfHours / 2);
  return fmt::format("{:.0f} hours", halfHours / 2);
}

std::string DiskFillForecast::sentence() const {
  return "Free space is falling " + rateText(bytesPerSecond) + ". Full in about " +
         forecastDurationPhrase(secondsToFull) + ".";
}

void DiskFallTracker::add(const std::optional<DiskStats>& disk) {
  if (!disk || !disk->readAt) return;
  const Sample sample{*disk->readAt, disk->rawFreeBytes.value_or(disk->freeBytes),
                      disk->freeBytes};
  if (!samples_.empty()) {
    const Sample& last = samples_.back();
    // The same reading delivered twice must not count as a new step.
    if (sample.at <= last.at) return;
    // Space was freed in bulk, so the earlier trend no longer applies. Checking for a rise first
    // keeps the subtraction from wrapping.
    if (sample.free > last.free && sample.free - last.free > kFreshStartRise) samples_.clear();
  }
  samples_.push_back(sample);
  std::erase_if(samples_, [&](const Sample& old) { return sample.at - old.at > kWindow; });
}

std::optional<DiskFillForecast> DiskFallTracker::forecast() const {
  // Four samples give three steps, the fewest that can hold the three falls needed below.
  if (samples_.size() < 4) return std::nullopt;
  const Sample& first = samples_.front();
  const Sample& last = samples_.back();
  // Also ensures that the total fall, and so the rate divided by later, is above zero.
  if (first.free <= last.free) return std::nullopt;
  const double elapsed = secondsBetween(first.at, last.at);
  if (elapsed < 30) return std::nullopt;

  std::vector<std::int64_t> steps;
  for (std::size_t i = 1; i < samples_.size(); ++i) {
    // The signed cast makes a drop negative, which `isFall` relies on.
    steps.push_back(static_cast<std::int64_t>(samples_[i].free - samples_[i - 1].free));
  }
  const auto isFall = [](std::int64_t step) { return step <= kSmallestFall; };
  if (std::count_if(steps.begin(), steps.end(), isFall) < 3) return std::nullopt;

  // No single drop may make up more than half of the whole fall.
  const double total = static_cast<double>(first.free - last.free);
  // Falls of 10, 10 and 30 MB total 50, and 30 exceeds 25, so one large write is not taken for a
  // trend.
  const double largestFall = -static_cast<double>(*std::min_element(steps.begin(), steps.end()));
  if (largestFall > total * 0.5) return std::nullopt;
  // Still falling at the end of the window.
  if (!isFall(steps[steps.size() - 1]) && !isFall(steps[steps.size() - 2])) return std::nullopt;

  // An average over the whole window, pauses included: 600 MB in 300 seconds is 2 MB a second, so
  // 12 GB would last 6,000 seconds.
  const double bytesPerSecond = total / elapsed;
  const double secondsToFull = static_cast<double>(last.available) / bytesPerSecond;
  if (secondsToFull > horizon) return std::nullopt;
  return DiskFillForecast{bytesPerSecond, secondsToFull};
}

}  // namespace vorbel
