/*
 * Condenses a day's samples into coarse classes and converts the result to and from JSON. Each
 * call to record passes raw byte counts through the bucket functions and keeps only the classes,
 * so the exact sizes cannot be recovered later. eventProperties and json write the same fields
 * under different keys, json adding the day, and fromJson reads back the keys json wrote. record
 * does not compare the sample's time with day, so the caller has to start a new summary when
 * dayKey changes.
 */
#include "MonitorModel/DailySummary.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "Platform/Base/CalendarMath.h"
#include "Platform/Base/Json.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

constexpr double bytesPerGiB = 1024.0 * 1024 * 1024;
constexpr double bytesPerGB = 1e9;

// Compares by enumerator order, so the bucket enums must stay declared from smallest to largest.
// Without a current value the candidate is taken.
template <class Bucket>
std::optional<Bucket> larger(std::optional<Bucket> current, Bucket candidate) {
  return current ? std::max(*current, candidate) : candidate;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Fixes the enum type and yields a callable that the JSON reader can apply to each raw string.
template <RawValueEnum E>
auto fromRaw() {
  return [](const std::string& raw) { return fromRawValue<E>(raw); };
}

}  // namespace

MemoryBucket memoryBucket(std::uint64_t bytes) {
  const double gib = static_cast<double>(bytes) / bytesPerGiB;
  // The extra half GiB keeps a total slightly above the nominal size in its class: 16.2 GiB is
  // upTo16, 17 GiB is upTo32.
  if (gib <= 16.5) return MemoryBucket::upTo16;
  if (gib <= 32.5) return MemoryBucket::upTo32;
  if (gib <= 64.5) return MemoryBucket::upTo64;
  if (gib <= 128.5) return MemoryBucket::upTo128;
  return MemoryBucket::over128;
}

ModelSizeBucket modelSizeBucket(std::uint64_t bytes) {
  // Decimal units matter near a bound: a model of 4 GiB is about 4.29 GB and lands in from4to8.
  const double gb = static_cast<double>(bytes) / bytesPerGB;
  if (gb < 4) return ModelSizeBucket::under4;
  if (gb < 8) return ModelSizeBucket::from4to8;
  if (gb < 16) return ModelSizeBucket::from8to16;
  if (gb < 32) return ModelSizeBucket::from16to32;
  if (gb < 64) return ModelSizeBucket::from32to64;
  return ModelSizeBucket::over64;
}

GPUShareBucket gpuShareBucket(double percent) {
  if (percent < 50) return GPUShareBucket::under50;
  if (percent < 80) return GPUShareBucket::from50to80;
  if (percent <= 100) return GPUShareBucket::from80to100;
  return GPUShareBucket::over100;
}

std::string DailySummary::dayKey(WallTime time, std::string_view timeZoneId) {
  const CalendarComponents parts = calendarComponents(time, timeZoneId);
  // Zero padding gives keys of equal length, so four-digit years sort as text in date order.
  return fmt::format("{:04d}-{:02d}-{:02d}", parts.year, parts.month, parts.day);
}

std::string DailySummary::chipFamily(std::string_view name) {
  // "M", one or two digits, then optionally one space and Pro, Max or Ultra: nothing more.
  std::size_t at = 0;
  if (name.empty() || name[at++] != 'M') return "other";
  // Counting stops at three digits, enough to refuse a longer number: "M123" ends with 3 and
  // becomes "other", while "M4 Pro" ends with 1 and leaves " Pro" to compare.
  std::size_t digits = 0;
  while (at < name.size() && isDigit(name[at]) && digits < 3) ++at, ++digits;
  if (digits < 1 || digits > 2) return "other";
  const std::string_view rest = name.substr(at);
  if (rest.empty() || rest == " Pro" || rest == " Max" || rest == " Ultra") return std::string(name);
  return "other";
}

void DailySummary::record(const MetricsSnapshot& snapshot,
                          const std::optional<std::string>& chipName,
                          std::optional<std::uint64_t> gpuWorkingSetBytes) {
  // A sample without a chip name or memory total leaves the earlier value standing.
  if (chipName) chip = chipFamily(*chipName);
  if (snapshot.memory && snapshot.memory->totalBytes > 0) {
    memory = memoryBucket(snapshot.memory->totalBytes);
  }

  // One model seen through several runners counts once, with its largest size.
  std::map<std::string, std::uint64_t> models;
  if (snapshot.ollama && !snapshot.ollama->models.empty()) {
    runners.insert(RunnerKind::ollama);
    for (const auto& model : snapshot.ollama->models) models[model.name] = model.sizeBytes;
  }
  if (snapshot.runnersSeen) runners.insert(snapshot.runnersSeen->begin(), snapshot.runnersSeen->end());
  if (snapshot.runners) {
    for (const RunnerState& runner : *snapshot.runners) {
      // A listed runner counts even with no model loaded, whereas the ollama block above needs at
      // least one.
      runners.insert(runner.kind);
      for (const auto& model : runner.models) {
        // A new name starts at size 0, so the maximum also works for its first entry. A model seen
        // at 5 GB above and 6 GB here stays one entry of 6 GB.
        std::uint64_t& size = models[model.name];
        size = std::max(size, model.sizeBytes);
      }
    }
  }
  // This is the peak of a single sample, not a sum: samples with 2, 3 and 1 models give 3.
  mostModelsLoaded = std::max(mostModelsLoaded, static_cast<std::int64_t>(models.size()));

  std::uint64_t largest = 0;
  for (const auto& [name, size] : models) largest = std::max(largest, size);
  // Without a known size there is nothing to classify; going on would record under4 for a sample
  // with no models. The count above is already updated.
  if (largest == 0) return;
  largestModel = larger(largestModel, modelSizeBucket(largest));
  if (gpuWorkingSetBytes && *gpuWorkingSetBytes > 0) {
    // A 12 GB model against a 16 GB limit gives 75, which is from50to80. The test above rules out
    // division by zero.
    const double percent =
        static_cast<double>(largest) / static_cast<double>(*gpuWorkingSetBytes) * 100;
    // Kept apart from largestModel, since the limit may differ between samples and the two peaks
    // may come from different ones.
    largestShareOfGPULimit = larger(largestShareOfGPULimit, gpuShareBucket(percent));
  }
}

nlohmann::json DailySummary::eventProperties() const {
  std::vector<std::string> names;
  for (RunnerKind kind : runners) names.emplace_back(rawValue(kind));
  // The set is ordered by enum value; sorting the names keeps the event's list alphabetical if the
  // enum is reordered.
  std::sort(names.begin(), names.end());
  return JsonObjectWriter()
      .set("runners", names)
      .set("most_models_loaded", mostModelsLoaded)
      .set("chip", chip)
      .set("memory", memory)
      .set("largest_model", largestModel)
      .set("largest_model_share_of_gpu_limit", largestShareOfGPULimit)
      .json();
}

std::string DailySummary::json() const {
  std::vector<RunnerKind> kinds(runners.begin(), runners.end());
  // These keys must match the ones fromJson reads, or summaries already stored no longer load.
  const auto encoded = encodeJson(JsonObjectWriter()
                                      .set("day", day)
                                      .set("chip", chip)
                                      .set("memory", memory)
                                      .set("runners", kinds)
                                      .set("mostModelsLoaded", mostModelsLoaded)
                                      .set("largestModel", largestModel)
                                      .set("largestShareOfGPULimit", largestShareOfGPULimit)
                                      .json());
  return encoded ? *encoded : std::string();
}

std::optional<DailySummary> DailySummary::fromJson(std::string_view text) {
  auto decoded = decodeJson(text, [](const JsonObjectReader& reader) {
    DailySummary summary(reader.required<std::string>("day"));
    summary.chip = reader.optional<std::string>("chip");
    summary.memory = reader.optionalEnum("memory", fromRaw<MemoryBucket>());
    for (RunnerKind kind : reader.requiredArray("runners", [](const nlohmann::json& value,
                                                              const std::string& path) {
           return decodeJsonEnum(value, path, fromRaw<RunnerKind>());
         })) {
      summary.runners.insert(kind);
    }
    summary.mostModelsLoaded = reader.required<std::int64_t>("mostModelsLoaded");
    summary.largestModel = reader.optionalEnum("largestModel", fromRaw<ModelSizeBucket>());
    summary.largestShareOfGPULimit =
        reader.optionalEnum("largestShareOfGPULimit", fromRaw<GPUShareBucket>());
    return summary;
  });
  if (!decoded) return std::nullopt;
  return *decoded;
}

}  // namespace vorbel
