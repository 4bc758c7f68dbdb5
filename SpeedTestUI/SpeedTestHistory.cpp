/*
 * Keeps each result in a file of its own and uses the file's name as the entry's id. There is no
 * index: a listing reads and decodes the folder again, so files added or removed by hand show up
 * at the next call. save writes the new result first and trims the old ones afterwards, so a
 * failed write costs no earlier result.
 */
#include "SpeedTestUI/SpeedTestHistory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "Platform/Base/DateText.h"
#include "Platform/Base/SafeFiles.h"
#include "SpeedTestEngine/SpeedTestFile.h"
#include "ZidedezUzar/History/HistoryFile.h"

namespace vorbel {
namespace {

constexpr std::string_view kPrefix = "speed-test-";
constexpr std::string_view kSuffix = ".json";

// A folder that can't be opened gives no names, so a history that was never saved to reads as
// empty. The names include "." and "..", which isResultName turns away.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

std::uint32_t randomPart() {
  static thread_local std::random_device device;
  return static_cast<std::uint32_t>(device());
}

}  // namespace

std::optional<SpeedTestHistory> SpeedTestHistory::standard() {
  const auto folder = HistoryFile::standardFolder();
  if (!folder) return std::nullopt;
  return SpeedTestHistory(*folder / "Speed Tests");
}

// Reading, deleting and the clearing of temporaries all go through this test. Refusing "/" keeps
// an id from naming a path outside the folder once it is appended to it.
bool SpeedTestHistory::isResultName(const std::string& name) {
  return name.starts_with(kPrefix) && name.ends_with(kSuffix) && name.find('/') == std::string::npos;
}

std::string SpeedTestHistory::fileName(WallTime startTime) {
  const auto instant = std::chrono::system_clock::time_point(startTime.time_since_epoch());
  const std::string stamp = formatDateWithPattern(instant, "yyyyMMdd-HHmmss", "en_US_POSIX", "UTC");
  // The stamp is exact only to the second; the random part separates results that started within
  // the same one.
  return fmt::format("{}{}-{:x}{}", kPrefix, stamp, randomPart(), kSuffix);
}

std::vector<SpeedTestHistoryEntry> SpeedTestHistory::readAll() const {
  std::vector<SpeedTestHistoryEntry> entries;
  for (const std::string& name : namesIn(folder_)) {
    if (!isResultName(name)) continue;
    std::error_code error;
    const auto bytes = readSmallFile(folder_ / name, maxFileBytes, SymlinkPolicy::refuse, error);
    if (!bytes) continue;
    auto result = SpeedTestFile::decode(*bytes);
    if (!result) continue;  // left on disk, never listed
    entries.push_back({name, std::move(*result)});
  }
  std::sort(entries.begin(), entries.end(), [](const SpeedTestHistoryEntry& a, const SpeedTestHistoryEntry& b) {
    if (a.result.startTime != b.result.startTime) return a.result.startTime > b.result.startTime;
    // Equal start times fall back to the name, so the order doesn't depend on how the directory
    // lists its files.
    return a.id > b.id;
  });
  return entries;
}

std::vector<SpeedTestHistoryEntry> SpeedTestHistory::list() const {
  std::vector<SpeedTestHistoryEntry> entries = readAll();
  if (entries.size() > keep) entries.resize(keep);
  return entries;
}

Expected<SpeedTestHistoryEntry, std::error_code> SpeedTestHistory::save(const SpeedTestResult& result) const {
  if (const std::error_code error = createFolders(folder_, 0700)) return unexpected(error);
  const std::string name = fileName(result.startTime);
  const auto written = SpeedTestFile::write(result, folder_ / name);
  if (!written) return unexpected(written.error().code);
  const std::vector<SpeedTestHistoryEntry> all = readAll();
  // With 52 readable results, indexes 50 and 51, the oldest, are deleted. A failed deletion is
  // ignored because the new result is already stored, and the next save tries again.
  for (std::size_t i = keep; i < all.size(); ++i) (void)remove(all[i].id);
  return SpeedTestHistoryEntry{name, result};
}

std::size_t SpeedTestHistory::removeStaleTemporaries() const {
  return vorbel::removeStaleTemporaries(folder_, [](const std::string& name) {
    const std::optional<std::string> target = SpeedTestFile::temporaryTarget(name);
    return target && isResultName(*target);
  });
}

std::error_code SpeedTestHistory::remove(const std::string& id) const {
  if (!isResultName(id)) return std::make_error_code(std::errc::no_such_file_or_directory);
  const std::filesystem::path path = folder_ / id;
  struct stat info {};
  // lstat describes the entry itself and not a link's target, so a symbolic link fails the regular
  // file test below.
  if (::lstat(path.c_str(), &info) != 0) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::permission_denied);
  if (::unlink(path.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

}  // namespace vorbel
