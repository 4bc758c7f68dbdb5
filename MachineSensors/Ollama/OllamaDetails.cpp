/*
 * Reads run on workers, and their results land in observed fields on the main thread, each kind of
 * read guarded by its own counter. A change passed to setAnswering cancels the version and
 * installed-list reads, then either starts new ones or clears what depended on the server. A
 * finished installed list and a finished settings reading both lead to readCachesIfNeeded, which
 * needs the list and takes the models folder from the settings, so the two may arrive in either
 * order.
 */
#include "MachineSensors/Ollama/OllamaDetails.h"

#include <chrono>
#include <mutex>

#include "MachineSensors/Ollama/OllamaDetailsReader.h"
#include "MachineSensors/Ollama/OllamaEnvironment.h"
#include "MachineSensors/Ollama/OllamaModelFiles.h"
#include "Platform/Base/WorkerPool.h"

namespace vorbel {
namespace {

// Runs reads on the shared pool and keeps their handles until they are done, so none is
// waited for on the main thread when a newer read replaces it.
void onPool(std::function<void()> work) {
  static std::mutex mutex;
  static std::vector<PooledTask> running;
  const std::lock_guard lock(mutex);
  // Finished handles are swept only when the next read starts, so the last ones stay in the list
  // until then.
  std::erase_if(running, [](const PooledTask& task) { return !task.isRunning(); });
  running.push_back(WorkerPool::shared().start([work = std::move(work)](std::stop_token) { work(); }));
}

}  // namespace

OllamaDetails::Readers OllamaDetails::Readers::live() {
  Readers readers;
  readers.version = [] { return OllamaDetailsReader::version(); };
  readers.installedModels = [] { return OllamaDetailsReader::installedModels(); };
  readers.settings = [] { return OllamaEnvironment::live().read(); };
  readers.endpoint = [] {
    const OllamaEnvironment environment = OllamaEnvironment::live();
    // The forced refresh also stores its result in the shared cache, so later reads that go
    // through currentOllamaEndpoint use the new port.
    return OllamaEndpointCache::shared().current(true, std::chrono::system_clock::now(),
                                                 [&environment] { return environment.getenv("OLLAMA_HOST"); });
  };
  readers.cacheShapes = [](const std::vector<std::string>& names, const std::optional<std::string>& folder) {
    return OllamaModelFiles::blobSizes(names, folder);
  };
  return readers;
}

OllamaDetails::OllamaDetails(Services services)
    : services_(std::move(services)), self_(std::make_shared<OllamaDetails*>(this)) {
  if (!services_.background) services_.background = onPool;
}

// Dropping the handle before the members go makes results still waiting on the main executor find
// nothing to lock.
OllamaDetails::~OllamaDetails() { self_.reset(); }

template <class Result>
void OllamaDetails::run(std::uint64_t OllamaDetails::*generation, std::function<Result()> read,
                        std::function<void(Result)> apply) {
  // The number is taken before the read starts. If one read takes 1 and a second of the same kind
  // takes 2, the first comes back, finds 2 and is dropped, whichever finishes first.
  const std::uint64_t mine = ++(this->*generation);
  const std::weak_ptr<OllamaDetails*> weak = self_;
  // Held by its own reference rather than through the object, because a read may end after the
  // object has gone and still post. The executor must outlive the running reads.
  MainExecutor& main = services_.main;
  services_.background([weak, mine, generation, &main, read = std::move(read), apply = std::move(apply)]() mutable {
    Result result = read();
    main.post([weak, mine, generation, apply = std::move(apply), result = std::move(result)]() mutable {
      const auto self = weak.lock();
      if (self && (*self)->*generation == mine) apply(std::move(result));
    });
  });
}

void OllamaDetails::setAnswering(bool answering) {
  // With asks off the new state is not recorded either, so a later call with asks on still sees it
  // as a change.
  if (!asks || answering == wasAnswering_) return;
  wasAnswering_ = answering;
  if (windowIsOpen) rereadSettings();
  // Both numbers move even when no new read starts, so on a stop the reads still running cannot
  // bring back the values cleared below.
  ++versionRead_;
  ++installedRead_;
  if (answering) {
    run<std::optional<std::string>>(&OllamaDetails::versionRead_, services_.readers.version,
                                     [this](std::optional<std::string> v) { version_ = std::move(v); });
    askInstalled();
    return;
  }
  version_ = std::nullopt;
  installed_ = std::nullopt;
  // Lets a server that returns within the minute have its list read at once.
  installedAskedAt_.reset();
  ++cacheRead_;
  installedCaches_ = {};
  cachesReadAtSize_.clear();
}

void OllamaDetails::askInstalled() {
  if (!asks || !wasAnswering_ || !wantsInstalled || !windowIsOpen) return;
  const Instant now = services_.clock.now();
  if (installedAskedAt_ && now - *installedAskedAt_ < installedInterval) return;
  // Stamped when asked, not when answered, so a failed read waits out the interval too: after an
  // ask at 0 s, one at 59 s does nothing and one at 60 s reads.
  installedAskedAt_ = now;
  readInstalled();
}

void OllamaDetails::readInstalled() {
  run<std::optional<std::vector<OllamaModel>>>(&OllamaDetails::installedRead_, services_.readers.installedModels,
                                               [this](std::optional<std::vector<OllamaModel>> list) {
                                                 if (!wasAnswering_) return;
                                                 installed_ = std::move(list);
                                                 readCachesIfNeeded();
                                               });
}

void OllamaDetails::askSettings() {
  if (!asks || settingsReading_) return;
  settingsReading_ = true;
  using Reading = std::pair<OllamaSettingsReading, OllamaEndpoint>;
  // Not cancelled by a newer ask: whenever it finishes, its reading is the newest. Only a change
  // of Ollama's state starts over (rereadSettings).
  run<Reading>(&OllamaDetails::settingsRead_,
               [readers = services_.readers] { return Reading{readers.settings(), readers.endpoint()}; },
               [this](Reading reading) {
                 settings_ = std::move(reading.first);
                 endpoint_ = reading.second;
                 // A dropped read never gets here, which is why rereadSettings has to clear the
                 // flag itself.
                 settingsReading_ = false;
                 readCachesIfNeeded();
               });
}

void OllamaDetails::rereadSettings() {
  settingsReading_ = false;  // a read still running began before the change: its result is dropped
  askSettings();
}

void OllamaDetails::readCachesIfNeeded() {
  if (!asks || !installed()) return;
  std::optional<std::string> folder;
  if (const auto& reading = settings()) {
    if (const auto it = reading->values.find(OllamaSetting::modelsFolder); it != reading->values.end()) folder = it->second;
  }
  // Shapes read under another folder may belong to other files, so all are forgotten and every
  // listed model is wanted again. This also happens when the settings arrive after a first reading
  // made without a folder.
  if (folder != cachesFolder_) {
    cachesFolder_ = folder;
    installedCaches_ = {};
    cachesReadAtSize_.clear();
  }
  std::vector<std::pair<std::string, std::uint64_t>> wanted;
  for (const OllamaModel& model : *installed()) {
    const auto it = cachesReadAtSize_.find(model.name);
    // A model recorded at 4000 bytes and now listed at 5000 is read again; one still at 4000 is
    // skipped.
    if (it == cachesReadAtSize_.end() || it->second != model.sizeBytes) wanted.emplace_back(model.name, model.sizeBytes);
  }
  if (wanted.empty()) return;
  std::vector<std::string> names;
  for (const auto& [name, size] : wanted) names.push_back(name);
  using Shapes = std::map<std::string, KVCacheShape>;
  run<Shapes>(
      &OllamaDetails::cacheRead_, [read = services_.readers.cacheShapes, names, folder] { return read(names, folder); },
      [this, wanted](Shapes shapes) {
        // Every name asked for is recorded, even one that gave no shape, so an unreadable model is
        // not tried again until its size or the folder changes. Recording waits for the result, so
        // models of a dropped read stay wanted.
        for (const auto& [name, size] : wanted) cachesReadAtSize_[name] = size;
        installedCaches_.modify([&](std::map<std::string, KVCacheShape>& caches) {
          for (auto& [name, shape] : shapes) caches[name] = std::move(shape);
        });
      });
}

}  // namespace vorbel
