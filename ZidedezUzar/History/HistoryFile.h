#pragma once
// Where a machine's history lives (the file, its lock file, the name a bad file is set aside
// under), reading and writing it, and moving history left by earlier versions into place.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "Platform/Base/AtomicFile.h"
#include "ZidedezUzar/Board/MachineID.h"
#include "ZidedezUzar/History/MinuteHistory.h"

namespace vorbel {

class HistoryFile {
 public:
  // What a machine did hour by hour is the user's own: no one else reads it.
  static constexpr mode_t fileMode = 0600;
  static constexpr mode_t folderMode = 0700;

  explicit HistoryFile(std::filesystem::path path) : path_(std::move(path)) {}

  // "$XDG_DATA_HOME/Vorbel" ("~/.local/share/Vorbel" without it); none without a home.
  static std::optional<std::filesystem::path> standardFolder();
  // "vorbel-set" beside it, where earlier versions kept history.
  static std::optional<std::filesystem::path> legacyFolder();
  // "history-<name>.bin" in the standard folder. A name holding "/", ".." or NUL would reach
  // outside the folder: it is refused (none, logged), as is a missing standard folder.
  static std::optional<HistoryFile> standard(std::string_view name);

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path lockPath() const;        // history-<name>.lock
  std::filesystem::path quarantinePath() const;  // history-<name>.bin.bad
  std::filesystem::path aheadCopyPath() const;   // history-<name>.bin.ahead
  std::filesystem::path prunedCopyPath() const;  // history-<name>.bin.pruned
  // Copies the file as it is on disk to `aheadCopyPath()`, the copies made before moving to
  // ".1" on: buckets dropped because a wrong clock put them too far ahead stay on disk.
  std::error_code keepAheadCopy() const;
  // Writes `history`, as it was before a prune took most of it, to `prunedCopyPath()` the way
  // the file itself is saved, the copies made before moving to ".1" on. Minutes not saved yet
  // are in it too: a clock set back later brings them back from there.
  std::error_code keepPrunedCopy(const MinuteHistory& history) const;
  // The history in `prunedCopyPath()`; none when there is none or it does not load (logged).
  std::optional<MinuteHistory> prunedCopy() const;

  enum class LoadOutcome {
    loaded,       // read and decoded
    missing,      // there is no file
    quarantined,  // it did not decode and was set aside
    unreadable,   // it stays in place: it did not decode and we may not (or could not) set it
                  // aside, or it could not be read at all (no permission, I/O error)
  };
  struct LoadResult {
    LoadOutcome outcome = LoadOutcome::missing;
    std::optional<MinuteHistory> history;  // when loaded
    bool operator==(const LoadResult&) const = default;
  };

  // Reads the file. Only a file that fails to decode (or a symbolic link in its place, never
  // followed) is set aside, and only with `quarantining` (this copy holds the lock);
  // everything else bad is logged and left alone.
  LoadResult load(bool quarantining) const;
  // Writes the history atomically (temporary file, fsync, rename), creating the folder.
  std::error_code save(const MinuteHistory& history) const;
  // Makes the folder and the files in it the user's alone, as they were not before
  // (`fileMode`, `folderMode`); the folder's failure is answered.
  std::error_code keepPrivate() const;
  // Removes what interrupted saves left beside the file; only while holding its lock.
  std::size_t removeStaleTemporaries() const;

  static void moveLegacyFolder(const std::optional<std::filesystem::path>& from,
                               const std::optional<std::filesystem::path>& to);
  static void moveLegacy(const std::optional<std::filesystem::path>& folder, const MachineID& from,
                         const MachineID& to);

  // Lets tests fail the write of a save part-way.
  void setWriteCallForTesting(AtomicFile::WriteCall call) { writeCall_ = std::move(call); }

  bool operator==(const HistoryFile& other) const { return path_ == other.path_; }

 private:
  // Logs and sets the file aside; false when it could not be moved.
  bool quarantine(std::string_view reason) const;
  std::error_code keepCopy(const std::filesystem::path& copy) const;

  std::filesystem::path path_;
  AtomicFile::WriteCall writeCall_;
};

}  // namespace vorbel
