#pragma once
// A series of recorded requests judged against its own warm range: the first five comparable
// requests set the range, later ones fall within, below or above it, and a run of slow ones
// forms a sustained slowdown.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Platform/Base/Expected.h"
#include "Platform/Base/RawValueEnum.h"
#include "ZidedezUzar/LocalAI/RecordedRequest.h"

namespace vorbel {

struct RecordedComparison {
  enum class Trend { unpaired, baseline, within, below, slow, recovered, above };

  std::vector<RecordedRequest> runs;  // by start, ascending
  std::vector<Trend> trends;          // one per run
  std::vector<std::int64_t> baselineIndices;
  std::optional<double> baselineMedian;  // tokens per second, once the baseline has five requests
  bool confirmed = false;  // the user confirmed one machine and server, one request at a time
  std::int64_t skippedFiles = 0;

  RecordedComparison() = default;
  RecordedComparison(std::vector<RecordedRequest> requests, bool confirmed, std::int64_t skippedFiles);

  // The first request of each sustained slowdown episode.
  std::vector<std::int64_t> slowdownOnsets() const;
  // Going from `through` down, the first run whose model identity equals `identity` exactly.
  std::optional<std::int64_t> pinnedIndex(const std::optional<std::string>& identity, std::int64_t through) const;
  // The last run that `request` matches.
  std::optional<std::int64_t> latestMatch(const RecordedRequest& request) const;

  // Imports every recorder file of a folder once, within the recorder's limits.
  static Expected<RecordedComparison, RecordedRequestFailure> load(const std::filesystem::path& folder,
                                                                   bool confirmed, std::stop_token stop = {});

  bool operator==(const RecordedComparison&) const = default;
};

template <>
struct RawValues<RecordedComparison::Trend> {
  // Also the texts shown.
  static constexpr std::array<std::string_view, 7> values{
      "No comparison",     "Warm baseline",      "Within warm range", "Below warm range",
      "Sustained slowdown", "Back in warm range", "Above warm range"};
};

}  // namespace vorbel
