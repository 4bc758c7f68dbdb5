#pragma once
// Where the widget feed file lives (the app-group container shared by the application and the
// widget host), how it is written atomically and read back; the application's one-at-a-time
// writer; and the ledger of the last reload and the last landed write.
#include "Platform/Base/FailureStretch.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/StoppableCondition.h"
#include "ZidedezUzar/WidgetFeed/SharedSnapshotFile.h"
#include "ZidedezUzar/WidgetFeed/WidgetReloadPolicy.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace vorbel {

struct SharedSnapshotStore {
  static constexpr std::string_view appGroupID = "Z3KQ9TXV5H.com.kelmora.vorbel";
  static constexpr std::string_view fileName = "widget-snapshot.json";

  std::filesystem::path directory;

  using Lookup = std::function<std::optional<std::filesystem::path>(std::string_view groupID)>;
  // None when not entitled (the lookup is then not asked) or when there is no container.
  static std::optional<SharedSnapshotStore> groupContainer(bool entitled, const Lookup& lookup);
  // "$XDG_DATA_HOME/app-groups/<group id>" ("~/.local/share/..." without it); none without a home.
  static std::optional<std::filesystem::path> containerFolder(std::string_view groupID);
  // Whether an entitlements file's text lists the app group in its "application-groups" list.
  static bool isEntitled(std::string_view entitlementsText);

  std::filesystem::path fileURL() const { return directory / fileName; }
  // Encodes (refusing non-finite numbers), creates the folder (0700) and replaces the file atomically.
  std::error_code write(const SharedSnapshotFile& file) const;
  // The file, or none: missing or unreadable silently, undecodable with one logged error,
  // another version silently.
  std::optional<SharedSnapshotFile> read() const;
};

// The last reload asked for and the last write that landed, under one lock.
class WidgetWriteLedger {
 public:
  using Reload = WidgetReloadPolicy::Reload;
  struct Recorded {
    Reload reload;
    std::optional<Reload> before;
  };

  std::optional<Reload> lastReload() const;
  std::optional<WallTime> lastWriteAt() const;
  std::optional<SharedSnapshotFile> lastWritten() const;

  Recorded recordReload(WidgetReloadKey key, WallTime at);
  void landed(const SharedSnapshotFile& file, WallTime at);
  // Steps the last reload back to `before` unless a newer one was recorded since.
  void failed(const Reload& reload, const std::optional<Reload>& before);

 private:
  mutable std::mutex mutex_;
  std::optional<Reload> lastReload_;
  std::optional<WallTime> lastWriteAt_;
  std::optional<SharedSnapshotFile> lastWritten_;
};

// Writes files one at a time, in the order they were handed over, on a thread of its own; a
// write that carries a reload asks for it only once the file has landed, and rolls it back in
// the ledger when the write failed. A disk that stays full fails every write: only the first
// failure of such a stretch is reported, and the first write that lands after it.
class SharedSnapshotWriter {
 public:
  using Write = std::function<std::error_code(const SharedSnapshotFile&)>;
  using Report = std::function<void(LogLevel, const std::string&)>;
  using AfterLanding = std::function<void()>;

  SharedSnapshotWriter(WidgetWriteLedger& ledger, Write write, Report report);
  SharedSnapshotWriter(WidgetWriteLedger& ledger, const SharedSnapshotStore& store, Report report);
  ~SharedSnapshotWriter();  // finishes the writes handed over

  // Returns at once; the future is ready once the write finished, landed or not.
  std::shared_future<void> enqueue(SharedSnapshotFile file, std::optional<WidgetWriteLedger::Recorded> reload, WallTime at,
                                   AfterLanding afterLanding);
  // After every earlier write, blocks at most `timeout`; true when the write finished in time.
  bool writeAndWait(SharedSnapshotFile file, std::chrono::milliseconds timeout, AfterLanding afterLanding);

  WidgetWriteLedger& ledger() const { return ledger_; }

 private:
  void run(std::stop_token stop);
  // Writes the file, reporting as described above; true when it landed.
  bool write(const SharedSnapshotFile& file, std::string_view failure);

  WidgetWriteLedger& ledger_;
  Write write_;
  Report report_;
  FailureStretch failures_;
  std::mutex mutex_;
  StoppableCondition wake_;
  std::deque<std::packaged_task<void()>> queue_;
  std::jthread worker_;
};

}  // namespace vorbel
