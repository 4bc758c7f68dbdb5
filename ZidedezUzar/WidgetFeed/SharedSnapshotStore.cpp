/*
 * Stores a snapshot as one file on disk, reads it back, and moves the application's writes onto a
 * single worker thread. A snapshot handed over becomes a queued job, and the worker runs the jobs
 * in queue order through the write function it was given. A job from enqueue then settles the
 * ledger: a landed write is recorded there before the callback runs, and a failed one takes back
 * the reload recorded ahead of it. The ledger has a mutex separate from the queue's, so it can be
 * queried while a write is in progress. The writer keeps only a reference to it, so the ledger
 * must outlive the writer.
 */
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"

#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"

#include <fstream>
#include <sstream>

namespace vorbel {
namespace {

// The feed file is small; anything bigger is not ours.
constexpr std::uintmax_t kMostFileBytes = 16 << 20;

std::optional<std::string> readWhole(const std::filesystem::path& path, std::uintmax_t limit) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The size is tested before anything is read, so an oversized file is never loaded; exactly
  // `limit` bytes still pass. A missing file ends here too, through `error`.
  if (error || size > limit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // For an empty file this sets the fail bit on `text`, not on `in`, so the result is an empty
  // string rather than none.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

std::optional<SharedSnapshotStore> SharedSnapshotStore::groupContainer(bool entitled, const Lookup& lookup) {
  if (!entitled) return std::nullopt;
  std::optional<std::filesystem::path> folder = lookup(appGroupID);
  if (!folder) return std::nullopt;
  return SharedSnapshotStore{std::move(*folder)};
}

std::optional<std::filesystem::path> SharedSnapshotStore::containerFolder(std::string_view groupID) {
  auto base = xdgBaseFolder("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / "app-groups" / std::string(groupID);
}

bool SharedSnapshotStore::isEntitled(std::string_view entitlementsText) {
  const auto parsed = parseJson(entitlementsText, {.maxBytes = 1 << 20});
  if (!parsed || !parsed->is_object()) return false;
  const auto groups = parsed->find("application-groups");
  if (groups == parsed->end() || !groups->is_array()) return false;
  for (const auto& group : *groups) {
    // The type is tested first, so a number or object in the list is skipped instead of being read
    // as a string.
    if (group.is_string() && group.get<std::string>() == appGroupID) return true;
  }
  return false;
}

std::error_code SharedSnapshotStore::write(const SharedSnapshotFile& file) const {
  // Encoding comes first, so a snapshot that cannot be encoded leaves the folder and the existing
  // file untouched.
  const auto text = file.encode();
  if (!text) return std::make_error_code(std::errc::invalid_argument);
  if (std::error_code error = createFolders(directory, 0700)) return error;
  return AtomicFile(fileURL(), 0600).replaceContent(*text);
}

std::optional<SharedSnapshotFile> SharedSnapshotStore::read() const {
  const std::optional<std::string> text = readWhole(fileURL(), kMostFileBytes);
  if (!text) return std::nullopt;
  auto file = SharedSnapshotFile::decode(*text);
  if (!file) {
    Logger("widget-feed").error("Shared snapshot file would not decode: {}", file.error().description());
    return std::nullopt;
  }
  // Reached only after a successful decode: a file of another version is passed over silently only
  // if it still decodes.
  if (file->version != SharedSnapshotFile::currentVersion) return std::nullopt;
  return std::move(*file);
}

std::optional<WidgetWriteLedger::Reload> WidgetWriteLedger::lastReload() const {
  std::lock_guard lock(mutex_);
  return lastReload_;
}

std::optional<WallTime> WidgetWriteLedger::lastWriteAt() const {
  std::lock_guard lock(mutex_);
  return lastWriteAt_;
}

std::optional<SharedSnapshotFile> WidgetWriteLedger::lastWritten() const {
  std::lock_guard lock(mutex_);
  return lastWritten_;
}

// Called before the write is known to land. Reading the old reload and replacing it happen under
// one lock, so `before` is exactly what this call displaced and failed() can restore it.
WidgetWriteLedger::Recorded WidgetWriteLedger::recordReload(WidgetReloadKey key, WallTime at) {
  std::lock_guard lock(mutex_);
  std::optional<Reload> before = lastReload_;
  lastReload_ = Reload::after(before, std::move(key), at);
  return {*lastReload_, std::move(before)};
}

void WidgetWriteLedger::landed(const SharedSnapshotFile& file, WallTime at) {
  std::lock_guard lock(mutex_);
  lastWriteAt_ = at;
  lastWritten_ = file;
}

void WidgetWriteLedger::failed(const Reload& reload, const std::optional<Reload>& before) {
  std::lock_guard lock(mutex_);
  lastReload_ = WidgetReloadPolicy::afterFailedWrite(reload, lastReload_, before);
}

// worker_ is the last member, so the thread starts once the queue, mutex and condition exist, and
// it is joined before they are destroyed.
SharedSnapshotWriter::SharedSnapshotWriter(WidgetWriteLedger& ledger, Write write, Report report)
    : ledger_(ledger), write_(std::move(write)), report_(std::move(report)),
      worker_([this](std::stop_token stop) { run(stop); }) {}

// The lambda holds its own copy of the store, so the caller's may go away.
SharedSnapshotWriter::SharedSnapshotWriter(WidgetWriteLedger& ledger, const SharedSnapshotStore& store, Report report)
    : SharedSnapshotWriter(ledger, [store](const SharedSnapshotFile& file) { return store.write(file); }, std::move(report)) {}

// The stop only ends the waiting; the join when worker_ is destroyed lasts until the queue is
// empty, so three pending writes delay destruction by all three.
SharedSnapshotWriter::~SharedSnapshotWriter() {
  worker_.request_stop();
  wake_.notify_all();
}

void SharedSnapshotWriter::run(std::stop_token stop) {
  for (;;) {
    std::packaged_task<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, stop, [this] { return !queue_.empty(); });
      if (queue_.empty()) return;  // stopped with nothing left to write
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Run after the lock is released, so a slow disk does not block callers that are queueing. An
    // exception from the job ends up in its future and the thread goes on.
    job();
  }
}

// Called only from queued jobs, hence only on the worker thread, which is why failures_ needs no
// lock. report_ is called on that thread too.
bool SharedSnapshotWriter::write(const SharedSnapshotFile& file, std::string_view failure) {
  if (const std::error_code error = write_(file)) {
    if (failures_.failed()) {
      report_(LogLevel::error, std::string(failure) + ": " + error.message() + " (not logged again until a write lands)");
    }
    return false;
  }
  if (failures_.succeeded()) report_(LogLevel::notice, "Shared snapshot writes land again");
  return true;
}

std::shared_future<void> SharedSnapshotWriter::enqueue(SharedSnapshotFile file, std::optional<WidgetWriteLedger::Recorded> reload,
                                                       WallTime at, AfterLanding afterLanding) {
  std::packaged_task<void()> job([this, file = std::move(file), reload = std::move(reload), at, afterLanding = std::move(afterLanding)] {
    if (!write(file, "Shared snapshot write failed")) {
      if (reload) ledger_.failed(reload->reload, reload->before);
      return;
    }
    // Recorded before the callback, so a callback that asks the ledger already sees this file.
    // Without a reload the callback is not run, even if one was given.
    ledger_.landed(file, at);
    if (reload && afterLanding) afterLanding();
  });
  std::shared_future<void> done = job.get_future().share();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return done;
}

bool SharedSnapshotWriter::writeAndWait(SharedSnapshotFile file, std::chrono::milliseconds timeout, AfterLanding afterLanding) {
  // Unlike enqueue, this job leaves the ledger alone, whether the write lands or fails.
  std::packaged_task<void()> job([this, file = std::move(file), afterLanding = std::move(afterLanding)] {
    if (write(file, "Shared snapshot write at quit failed") && afterLanding) afterLanding();
  });
  std::future<void> done = job.get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  // A timeout does not cancel the job: it stays queued and the destructor still waits for it. True
  // means finished, which includes a write that failed.
  return done.wait_for(timeout) == std::future_status::ready;
}

}  // namespace vorbel
