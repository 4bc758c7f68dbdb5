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
  (void)createFolders(lockPath.parent_path(), 0755);  // a failure shows in the open below
  std::error_code error;
  lock_ = FileLock::tryAcquire(lockPath, error, 0644);
  const std::string name = lockPath.filename().string();
  if (!lock_.held()) {
    if (!hasLoggedRefusal_) {
      hasLoggedRefusal_ = true;
      const std::string reason = FileLock::isHeldElsewhere(error)
                                     ? "another copy of the app holds it"
                                     : error.message();
      logger().error("{} is not free ({}): history is not saved until it is", name, reason);
    }
    return false;
  }
  if (hasLoggedRefusal_) logger().notice("{} taken: history saves again", name);
  return true;
}

void HistoryLock::close() {
  std::lock_guard guard(mutex_);
  isClosed_ = true;
  takenOver_.reset();
  lock_.release();
}

std::optional<MinuteHistory> HistoryLock::takenOver() const {
  std::lock_guard guard(mutex_);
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
