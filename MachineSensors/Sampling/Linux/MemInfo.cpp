/*
 * Turns the text of /proc/meminfo and of the memory pressure file into the memory, swap and
 * pressure values of a snapshot. parseMemInfo fills a MemInfo by way of a table of line names, and
 * memoryStats and swapStats derive their results from it. parseMemoryPressureLevel works on the
 * other text alone, and its result is handed to memoryStats as the level. The functions read no
 * files and keep no state between calls.
 */
#include "MachineSensors/Sampling/Linux/MemInfo.h"

#include <charconv>

#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {
namespace {

constexpr double stalledShareForLevel = 10.0;  // percent of the last ten seconds

using Field = std::optional<std::uint64_t> MemInfo::*;

// Ties a line name to the MemInfo member that receives its value, so reading one more line takes a
// new member and a new row in `keys`.
struct Key {
  std::string_view name;
  Field field;
};

constexpr Key keys[] = {
    {"MemTotal", &MemInfo::memTotal},         {"MemFree", &MemInfo::memFree},
    {"MemAvailable", &MemInfo::memAvailable}, {"Buffers", &MemInfo::buffers},
    {"Cached", &MemInfo::cached},             {"Shmem", &MemInfo::shmem},
    {"AnonPages", &MemInfo::anonPages},       {"SReclaimable", &MemInfo::sReclaimable},
    {"SUnreclaim", &MemInfo::sUnreclaim},     {"KernelStack", &MemInfo::kernelStack},
    {"PageTables", &MemInfo::pageTables},     {"Zswap", &MemInfo::zswap},
    {"SwapTotal", &MemInfo::swapTotal},       {"SwapFree", &MemInfo::swapFree},
};

std::uint64_t orZero(std::optional<std::uint64_t> value) { return value.value_or(0); }

std::uint64_t minusOrZero(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// "avg10=12.34" out of a PSI line.
std::optional<double> avg10(std::string_view line) {
  const std::size_t at = line.find("avg10=");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + 6);
  const std::string_view word = KernelText::nextWord(rest);
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word has to be a number; one with trailing characters is refused, not cut short.
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

}  // namespace

MemInfo parseMemInfo(std::string_view text) {
  MemInfo info;
  // The kernel lists the wanted lines in the first two thirds of the file: once each was seen,
  // the rest is not looked at.
  std::size_t seen = 0;
  // The early stop needs every key to be found. On a kernel that lacks one of them, such as Zswap,
  // the text is read to its end.
  while (!text.empty() && seen < std::size(keys)) {
    std::string_view line = KernelText::nextLine(text);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    for (const Key& key : keys) {
      // Names are compared whole, so SwapCached is not taken for Cached.
      if (key.name != name) continue;
      line.remove_prefix(colon + 1);
      const auto value = KernelText::unsignedNumber(KernelText::nextWord(line));
      const std::string_view unit = KernelText::nextWord(line);
      if (value) {
        // Must run before the assignment: a repeated line replaces the value but may not count as
        // another key seen, or the loop could stop too early.
        seen += !(info.*key.field).has_value();
        info.*key.field = unit == "kB" ? *value * 1024 : *value;
      }
      break;
    }
  }
  return info;
}

std::optional<MemoryStats> memoryStats(const MemInfo& info,
                                       std::optional<MemoryPressureLevel> level) {
  if (!info.memTotal || !info.memFree || !info.anonPages) return std::nullopt;
  MemoryStats stats;
  stats.totalBytes = *info.memTotal;
  stats.freeBytes = *info.memFree;
  stats.appBytes = *info.anonPages + orZero(info.shmem);
  stats.wiredBytes = orZero(info.sUnreclaim) + orZero(info.kernelStack) + orZero(info.pageTables);
  stats.compressedBytes = orZero(info.zswap);
  // The kernel counts shared memory within Cached. It is already part of appBytes, so it is taken
  // out here: Cached 5 GiB with Shmem 1 GiB leaves 4 GiB.
  stats.cachedBytes = minusOrZero(orZero(info.cached), orZero(info.shmem)) + orZero(info.buffers) +
                      orZero(info.sReclaimable);
  stats.usedBytes = stats.appBytes + stats.wiredBytes + stats.compressedBytes;
  stats.pressureLevel = level;
  // The checks rule out a division by zero and a negative result. With 16 GiB in total and 4 GiB
  // available the pressure is 0.75.
  if (info.memAvailable && *info.memTotal > 0 && *info.memAvailable <= *info.memTotal) {
    stats.pressure = 1.0 - static_cast<double>(*info.memAvailable) / static_cast<double>(*info.memTotal);
  }
  return stats;
}

std::optional<SwapStats> swapStats(const MemInfo& info) {
  // A machine without swap reports a total of 0, which gives zeros here and not none.
  if (!info.swapTotal || !info.swapFree) return std::nullopt;
  return SwapStats{.usedBytes = minusOrZero(*info.swapTotal, *info.swapFree),
                   .totalBytes = *info.swapTotal};
}

std::optional<MemoryPressureLevel> parseMemoryPressureLevel(std::string_view text) {
  std::optional<double> some, full;
  while (!text.empty()) {
    const std::string_view line = KernelText::nextLine(text);
    if (line.starts_with("some ")) some = avg10(line);
    if (line.starts_with("full ")) full = avg10(line);
  }
  if (!some) return std::nullopt;
  // Tested before `some`, because time in which all tasks stall also counts as time in which some
  // do. A `some` of 25 with a `full` of 12 is critical, with a `full` of 3 only a warning. A
  // missing `full` line is tolerated.
  if (full && *full >= stalledShareForLevel) return MemoryPressureLevel::critical;
  if (*some >= stalledShareForLevel) return MemoryPressureLevel::warn;
  return MemoryPressureLevel::normal;
}

}  // namespace vorbel
