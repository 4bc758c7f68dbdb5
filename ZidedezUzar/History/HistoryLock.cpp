/*
 * Takes and releases the lock file and keeps, under one mutex, what one background save must tell
 * the next: the history taken over and whether the file has to be read first. The mutex is not
 * recursive, so the public methods that lock it must not call one another. HistoryStore queues
 * close() behind its last save, because no later acquire() succeeds.
 */
#include "ZidedezUzar/History/HistoryLock.h"

#include "Platform/Base/Log.h"
#include "Platform/Base/SafeFiles.h"

namespace vorbel {
namespace {

const Logger& logger() {
  static const Logger log("history");
  return log;
}

}  // namespace

HistoryLock::HistoryLock(HistoryFile file) : file_(std::move(file)) {}

bool HistoryLock::isHeld() const {
  std::lock_guard guard(mutex_);
  return lock_.held();
}

bool HistoryLock::acquire() {
  std::lock_guard guard(mutex_);
  if (lock_.held()) return true;
  if (isClosed_) return false;
  const auto lockPath = file_.lockPath();
  // A folder error does not end the attempt; it is kept only to explain a refusal.
  const std::error_code folderError = createFolders(lockPath.parent_path(), HistoryFile::folderMode);
  std::error_code error;
  lock_ = FileLock::tryAcquire(lockPath, error, HistoryFile::fileMode);
  const std::string name = lockPath.filename().string();
  if (!lock_.held()) {
    if (refusals_.failed()) logger().error("{}: history is not saved until it is", refusal(name, error, folderError));
    return false;
  }
  if (refusals_.succeeded()) logger().notice("{} taken: history saves again", name);
  return true;
}

// Why the lock was not taken: another copy holds it, or the folder or file could not be made.
std::string HistoryLock::refusal(const std::string& name, std::error_code error, std::error_code folderError) const {
  // Asked first, since a lock held elsewhere is the cause whatever happened to the folder.
  if (FileLock::isHeldElsewhere(error)) return name + " is not free (another copy of the app holds it)";
  if (folderError) {
    return "The history folder " + file_.lockPath().parent_path().string() + " could not be made (" + folderError.message() + ")";
  }
  return name + " could not be opened (" + error.message() + ")";
}

// Runs again from the destructor after an explicit close, so its steps must bear repeating.
void HistoryLock::close() {
  std::lock_guard guard(mutex_);
  isClosed_ = true;
  takenOver_.reset();
  lock_.release();
}

std::optional<MinuteHistory> HistoryLock::takenOver() const {
  std::lock_guard guard(mutex_);
  // A copy, so the save can prune and merge it without holding the mutex.
  return takenOver_;
}

void HistoryLock::setTakenOver(std::optional<MinuteHistory> history) {
  std::lock_guard guard(mutex_);
  takenOver_ = std::move(history);
}

bool HistoryLock::mustReadFileFirst() const {
  std::lock_guard guard(mutex_);
  return mustReadFileFirst_;
}

void HistoryLock::setMustReadFileFirst(bool value) {
  std::lock_guard guard(mutex_);
  mustReadFileFirst_ = value;
}

}  // namespace vorbel
