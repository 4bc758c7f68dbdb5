#pragma once
// One calendar day of what kind of machine the application ran on and what local AI use it
// saw: sent once, as "daily_summary", on the first sample of a later day. Sizes travel only
// as coarse classes.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "Platform/Base/RawValueEnum.h"
#include "Platform/Base/WallTime.h"
#include "ZidedezUzar/LocalAI/RunnerKind.h"

namespace vorbel {

struct MetricsSnapshot;

// Installed memory in GiB; each class includes its upper bound (16.5 GiB is upTo16).
enum class MemoryBucket { upTo16, upTo32, upTo64, upTo128, over128 };
// A model's size in decimal GB; each class includes its lower bound (4 GB is from4to8).
enum class ModelSizeBucket { under4, from4to8, from8to16, from16to32, from32to64, over64 };
// A model's size as a percentage of the GPU working-set limit; 100 % is still from80to100.
enum class GPUShareBucket { under50, from50to80, from80to100, over100 };

template <>
struct RawValues<MemoryBucket> {
  static constexpr std::array<std::string_view, 5> values{"16GB or less", "17-32GB", "33-64GB",
                                                          "65-128GB", "over 128GB"};
};
template <>
struct RawValues<ModelSizeBucket> {
  static constexpr std::array<std::string_view, 6> values{"under 4GB", "4-8GB",   "8-16GB",
                                                          "16-32GB",   "32-64GB", "over 64GB"};
};
template <>
struct RawValues<GPUShareBucket> {
  static constexpr std::array<std::string_view, 4> values{"under 50%", "50-80%", "80-100%",
                                                          "over 100%"};
};

MemoryBucket memoryBucket(std::uint64_t bytes);
ModelSizeBucket modelSizeBucket(std::uint64_t bytes);
GPUShareBucket gpuShareBucket(double percent);

struct DailySummary {
  std::string day;  // "2025-03-07"
  std::optional<std::string> chip;  // the chip family ("M4 Pro") or "other"
  std::optional<MemoryBucket> memory;
  std::set<RunnerKind> runners;
  std::int64_t mostModelsLoaded = 0;
  std::optional<ModelSizeBucket> largestModel;
  std::optional<GPUShareBucket> largestShareOfGPULimit;

  DailySummary() = default;
  explicit DailySummary(std::string day) : day(std::move(day)) {}

  // The local calendar day of a time in an IANA time zone, as "%04d-%02d-%02d".
  static std::string dayKey(WallTime time, std::string_view timeZoneId);
  // "M3", "M4 Pro", "M10 Ultra" as they are; anything else "other".
  static std::string chipFamily(std::string_view chipName);

  // Folds one sample in: the chip and memory class follow the latest sample, the runners,
  // the model count and the model classes only grow.
  void record(const MetricsSnapshot& snapshot, const std::optional<std::string>& chipName,
              std::optional<std::uint64_t> gpuWorkingSetBytes);

  // The event's properties, in snake case.
  nlohmann::json eventProperties() const;

  // The stored form under "usageDailySummary".
  std::string json() const;
  // None for text that is not a stored summary (a required key missing, an unknown class).
  static std::optional<DailySummary> fromJson(std::string_view text);

  bool operator==(const DailySummary&) const = default;
};

}  // namespace vorbel
