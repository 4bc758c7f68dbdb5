#pragma once
// The exclusive, non-blocking lock on a history's lock file: only the running copy of the app
// that holds it writes the machine's history. Shared by the store and its background work;
// every operation runs under the object's own mutex.
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "Platform/Base/FailureStretch.h"
#include "Platform/Base/FileLock.h"
#include "ZidedezUzar/History/HistoryFile.h"
#include "ZidedezUzar/History/MinuteHistory.h"

namespace vorbel {

class HistoryLock {
 public:
  explicit HistoryLock(HistoryFile file);
  ~HistoryLock() { close(); }
  HistoryLock(const HistoryLock&) = delete;
  HistoryLock& operator=(const HistoryLock&) = delete;

  const HistoryFile& file() const { return file_; }
  bool isHeld() const;
  // True when the lock is held after the call. The first refusal is logged with its cause, and
  // the first success after one. A closed lock is never acquired again.
  bool acquire();
  // Releases the lock for good; the lock file stays.
  void close();

  // The history another copy of the app left in the file when this one took the lock over.
  std::optional<MinuteHistory> takenOver() const;
  void setTakenOver(std::optional<MinuteHistory> history);

  // Set while the file on disk could not be read: it must be read (and merged) before it is
  // written over, and is not written while it still cannot be read.
  bool mustReadFileFirst() const;
  void setMustReadFileFirst(bool value);

 private:
  std::string refusal(const std::string& name, std::error_code error, std::error_code folderError) const;

  const HistoryFile file_;
  mutable std::mutex mutex_;
  FileLock lock_;
  bool isClosed_ = false;
  FailureStretch refusals_;
  bool mustReadFileFirst_ = false;
  std::optional<MinuteHistory> takenOver_;
};

}  // namespace vorbel
