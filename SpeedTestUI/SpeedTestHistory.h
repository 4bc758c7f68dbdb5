#pragma once
// The folder of kept speed test results ("Speed Tests" beside the machine history files): the
// readable results newest first, a new result saved under a fresh name, one entry deleted, and
// the folder kept at 50 readable results. The folder is private (0700) and each file is the
// user's alone (0600), created exclusively; symbolic links are never followed.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Platform/Base/Expected.h"
#include "SpeedTestEngine/SpeedTestResult.h"

namespace vorbel {

struct SpeedTestHistoryEntry {
  std::string id;  // the result file's name
  SpeedTestResult result;

  bool operator==(const SpeedTestHistoryEntry&) const = default;
};

class SpeedTestHistory {
 public:
  static constexpr std::size_t keep = 50;
  static constexpr std::size_t maxFileBytes = 16 << 20;

  explicit SpeedTestHistory(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // "Speed Tests" in the standard history folder; none without one.
  static std::optional<SpeedTestHistory> standard();

  const std::filesystem::path& folder() const { return folder_; }

  std::vector<SpeedTestHistoryEntry> list() const;
  std::vector<SpeedTestHistoryEntry> readAll() const;
  Expected<SpeedTestHistoryEntry, std::error_code> save(const SpeedTestResult& result) const;
  std::error_code remove(const std::string& id) const;
  // Removes what interrupted saves left in the folder: temporary files of results that were
  // never linked into place. Answers how many.
  std::size_t removeStaleTemporaries() const;

  // "speed-test-20261129-193000-9f3a07c.json": the start in UTC and a random part.
  static std::string fileName(WallTime startTime);
  // Begins "speed-test-", ends ".json", holds no "/".
  static bool isResultName(const std::string& name);

 private:
  std::filesystem::path folder_;
};

}  // namespace vorbel
