/*
 * Loads and saves one machine's history and derives the names of its companion files from the same
 * path, so they share a folder. Loading separates a file that is bad in itself, which may be set
 * aside, from trouble reading it, which leaves it alone. Setting aside and clearing temporaries
 * rely on the caller holding the lock, while the two legacy moves take the locks themselves and
 * skip a target that already exists.
 */
#include "ZidedezUzar/History/HistoryFile.h"

#include <memory>
#include <vector>

#include "Platform/Base/Log.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"
#include "ZidedezUzar/History/HistoryLock.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;

const Logger& logger() {
  static const Logger log("history");
  return log;
}

// Far above any real history (a full file with 60 series is about 2.6 MB); a larger file is
// not one this app wrote.
constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;

// Looks at a link itself, not its target, so a dangling symbolic link still counts and blocks a
// move onto it. A path that cannot be examined counts as absent.
bool somethingExists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::optional<fs::path> applicationSupportFolder() { return xdgBaseFolder("XDG_DATA_HOME", ".local/share"); }

std::string fileName(const fs::path& path) { return path.filename().string(); }

}  // namespace

std::optional<fs::path> HistoryFile::standardFolder() {
  auto base = applicationSupportFolder();
  if (!base) return std::nullopt;
  return *base / "Vorbel";
}

std::optional<fs::path> HistoryFile::legacyFolder() {
  auto base = applicationSupportFolder();
  if (!base) return std::nullopt;
  return *base / "vorbel-set";
}

std::optional<HistoryFile> HistoryFile::standard(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    logger().error("History name refused, history is not kept on disk: {:?}", name);
    return std::nullopt;
  }
  auto folder = standardFolder();
  if (!folder) return std::nullopt;
  return HistoryFile(*folder / ("history-" + std::string(name) + ".bin"));
}

// Only the last extension is replaced, so history-a.b.bin locks as history-a.b.lock. The other
// companion names append to the full name, which keeps them from matching the .bin test in
// moveLegacyFolder().
fs::path HistoryFile::lockPath() const {
  fs::path lock = path_;
  return lock.replace_extension("lock");
}

fs::path HistoryFile::quarantinePath() const {
  fs::path bad = path_;
  return bad += ".bad";
}

fs::path HistoryFile::aheadCopyPath() const {
  fs::path ahead = path_;
  return ahead += ".ahead";
}

fs::path HistoryFile::prunedCopyPath() const {
  fs::path pruned = path_;
  return pruned += ".pruned";
}

std::error_code HistoryFile::keepAheadCopy() const { return keepCopy(aheadCopyPath()); }

std::error_code HistoryFile::keepPrunedCopy(const MinuteHistory& history) const {
  makeRoomForCopy(prunedCopyPath());
  // The copy is saved through a HistoryFile of its own, so a write call set for tests on this
  // object does not apply to it.
  return HistoryFile(prunedCopyPath()).save(history);
}

std::optional<MinuteHistory> HistoryFile::prunedCopy() const {
  return HistoryFile(prunedCopyPath()).load(/*quarantining=*/false).history;
}

std::error_code HistoryFile::keepCopy(const fs::path& copy) const {
  std::error_code error;
  // Reading comes before making room, so when the file is missing or unreadable the earlier copies
  // stay as they are. The bytes are copied without decoding.
  const auto bytes = readSmallFile(path_, maxFileBytes, SymlinkPolicy::refuse, error);
  if (!bytes) return error;
  makeRoomForCopy(copy);
  return AtomicFile(copy, fileMode).replaceContent(*bytes);
}

HistoryFile::LoadResult HistoryFile::load(bool quarantining) const {
  std::error_code error;
  // A symbolic link is never followed: it is set aside like a file that would not load.
  auto bytes = readSmallFile(path_, maxFileBytes, SymlinkPolicy::refuse, error);
  // Filled in only when the file itself is bad, which leads on to the quarantine step; the other
  // outcomes return early. A missing file returns without a log entry.
  std::string reason;
  if (bytes) {
    auto history = MinuteHistory::decoded(*bytes);
    if (history) return {LoadOutcome::loaded, std::move(*history)};
    reason = history.error().description();
  } else if (error == std::errc::no_such_file_or_directory) {
    return {LoadOutcome::missing, std::nullopt};
  } else if (error == std::errc::too_many_symbolic_link_levels) {
    reason = "it is a symbolic link";
  } else if (error == std::errc::file_too_large) {
    reason = "larger than " + std::to_string(maxFileBytes) + " bytes";  // cannot be ours
  } else {
    // Not the file's fault: keep it for a later read.
    logger().error("History file {} could not be read, left in place: {}", path_.string(),
                   error.message());
    return {LoadOutcome::unreadable, std::nullopt};
  }
  if (!quarantining) {
    logger().error("History file {} would not load, left in place: {}", path_.string(), reason);
    return {LoadOutcome::unreadable, std::nullopt};
  }
  // After a failed move the bad file still occupies the path, so the answer is unreadable, not
  // quarantined.
  if (!quarantine(reason)) return {LoadOutcome::unreadable, std::nullopt};
  return {LoadOutcome::quarantined, std::nullopt};
}

bool HistoryFile::quarantine(std::string_view reason) const {
  // Older set-aside files move one place down; the file itself moves in one rename, so a failed
  // move loses nothing.
  if (auto error = setAside(path_, quarantinePath())) {
    logger().error("History file {} would not load: {}", path_.string(), reason);
    logger().error("Could not set the bad history file aside, left in place: {}", error.message());
    return false;
  }
  logger().error("History file {} would not load: {}; set aside as {}", path_.string(), reason,
                 quarantinePath().string());
  return true;
}

std::error_code HistoryFile::keepPrivate() const {
  const std::error_code error = keepToOwner(path_.parent_path());
  // A folder that does not exist yet holds nothing to protect, so that one error becomes success.
  return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
}

std::size_t HistoryFile::removeStaleTemporaries() const { return AtomicFile(path_).removeStaleTemporaries(); }

std::error_code HistoryFile::save(const MinuteHistory& history) const {
  if (auto error = createFolders(path_.parent_path(), folderMode)) return error;
  AtomicFile file(path_, fileMode);
  if (writeCall_) file.setWriteCallForTesting(writeCall_);
  return file.replaceContent(history.encoded());
}

void HistoryFile::moveLegacyFolder(const std::optional<fs::path>& from,
                                   const std::optional<fs::path>& to) {
  if (!from || !to || !somethingExists(*from) || somethingExists(*to)) return;
  // The locks are gathered first, then taken, and stay held until the function returns, which
  // covers the rename. One busy history calls off the whole move, because the folder goes in one
  // piece.
  std::vector<std::unique_ptr<HistoryLock>> locks;
  std::error_code error;
  for (fs::directory_iterator it(*from, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".bin") {
      locks.push_back(std::make_unique<HistoryLock>(HistoryFile(it->path())));
    }
  }
  for (const auto& lock : locks) {
    if (!lock->acquire()) {
      logger().notice("{} is in use, not moved", fileName(*from));
      return;  // the locks close as they go
    }
  }
  fs::rename(*from, *to, error);
  if (error) {
    logger().error("Could not move {}: {}", fileName(*from), error.message());
  } else {
    logger().notice("Moved {} to {}", fileName(*from), fileName(*to));
  }
}

void HistoryFile::moveLegacy(const std::optional<fs::path>& folder, const MachineID& from,
                             const MachineID& to) {
  if (!folder) return;
  // Each suffix is handled by itself: with ids a and b, history-a-mock.bin becomes
  // history-b-mock.bin, and a busy file does not stop the others. Companions such as .bad or
  // .ahead keep the old name.
  for (std::string_view suffix : {"", "-mock", "-mock-hot"}) {
    const auto name = [&](const MachineID& id) {
      return *folder / ("history-" + id.rawValue + std::string(suffix) + ".bin");
    };
    const HistoryFile old(name(from));
    const fs::path renamed = name(to);
    if (!somethingExists(old.path()) || somethingExists(renamed)) continue;
    HistoryLock lock(old);
    if (!lock.acquire()) {
      logger().notice("{} is in use, not moved", fileName(old.path()));
      continue;
    }
    std::error_code error;
    fs::rename(old.path(), renamed, error);
    if (error) {
      logger().error("Could not move {}: {}", fileName(old.path()), error.message());
    } else {
      // This lock file is named after the old path, which the history has just left. A failure to
      // delete it is ignored, since the move itself has succeeded.
      fs::remove(old.lockPath(), error);
      logger().notice("Moved {} to {}", fileName(old.path()), fileName(renamed));
    }
  }
}

}  // namespace vorbel
