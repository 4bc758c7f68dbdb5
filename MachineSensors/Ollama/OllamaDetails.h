#pragma once
// What the settings window shows of the local Ollama server beyond the once-a-second snapshot:
// its version, the installed models, the key/value cache shape of each installed model, its
// launch-environment settings and the endpoint it listens on. All of these cost more than a
// snapshot may spend, so they are read lazily: only while Ollama answers, the window is open
// and a page wants them, the installed list at most once a minute and a model's cache shape
// once per size of its file. What depends on a running server is forgotten as soon as it stops
// answering.
//
// Main thread only. The reads run on workers and come back through the main executor; a result
// that a newer read, a cancel or the object's end made stale is dropped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MachineSensors/Ollama/OllamaEndpoint.h"
#include "Platform/Base/Clock.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"
#include "ZidedezUzar/LocalAI/KVCacheShape.h"
#include "ZidedezUzar/LocalAI/OllamaSettingsReading.h"
#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

class OllamaDetails : public Observable {
 public:
  // The reads, each run off the main thread.
  struct Readers {
    // Each gives up after a second; none when the server did not answer in time.
    std::function<std::optional<std::string>()> version;
    std::function<std::optional<std::vector<OllamaModel>>()> installedModels;
    std::function<OllamaSettingsReading()> settings;
    // Read afresh, not from the minute's cache.
    std::function<OllamaEndpoint()> endpoint;
    // The shapes of the named models that could be read, under the models-folder setting.
    std::function<std::map<std::string, KVCacheShape>(const std::vector<std::string>&,
                                                      const std::optional<std::string>&)>
        cacheShapes;

    static Readers live();
  };
  struct Services {
    MainExecutor& main;
    const Clock& clock;
    Readers readers = Readers::live();
    // Runs a read off the main thread; by default on the shared worker pool.
    std::function<void(std::function<void()>)> background;
  };
  static constexpr Duration installedInterval = std::chrono::seconds(60);

  explicit OllamaDetails(Services services);
  ~OllamaDetails();

  const std::optional<std::string>& version() const { return version_.get(); }
  const std::optional<std::vector<OllamaModel>>& installed() const { return installed_.get(); }
  const std::map<std::string, KVCacheShape>& installedCaches() const { return installedCaches_.get(); }
  const std::optional<OllamaSettingsReading>& settings() const { return settings_.get(); }
  const OllamaEndpoint& endpoint() const { return endpoint_.get(); }

  // Whether reading is allowed at all; fixed-value copies (screenshots) turn it off.
  bool asks = true;
  // Set by the settings window while it is on screen.
  bool windowIsOpen = false;
  // Set by a page that shows the installed models while it is on screen.
  bool wantsInstalled = false;

  // Whether Ollama answered at the last board change. A change while the window is open also
  // reads the settings and the endpoint again, so the port shown follows Ollama when it stops,
  // starts or moves.
  void setAnswering(bool answering);
  // Reads the installed list when allowed and not asked for in the last minute.
  void askInstalled();
  // Reads the settings and the endpoint unless such a read runs already.
  void askSettings();

  // Fixed values (screenshots and previews).
  void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
  void setInstalled(std::optional<std::vector<OllamaModel>> value) { installed_ = std::move(value); }
  void setSettings(std::optional<OllamaSettingsReading> value) { settings_ = std::move(value); }

 private:
  // Runs `read` off the main thread and `apply` with its result on it, unless the object has
  // gone or `generation` moved on meanwhile.
  template <class Result>
  void run(std::uint64_t OllamaDetails::*generation, std::function<Result()> read, std::function<void(Result)> apply);
  void readInstalled();
  // Reads the settings again, dropping a read that is still running: it began before the change.
  void rereadSettings();
  void readCachesIfNeeded();

  Services services_;
  std::shared_ptr<OllamaDetails*> self_;  // reads hold it weakly
  Observed<std::optional<std::string>> version_{registrar()};
  Observed<std::optional<std::vector<OllamaModel>>> installed_{registrar()};
  Observed<std::map<std::string, KVCacheShape>> installedCaches_{registrar()};
  Observed<std::optional<OllamaSettingsReading>> settings_{registrar()};
  Observed<OllamaEndpoint> endpoint_{registrar(), OllamaEndpoint::standard()};
  bool wasAnswering_ = false;
  std::optional<Instant> installedAskedAt_;
  bool settingsReading_ = false;
  std::map<std::string, std::uint64_t> cachesReadAtSize_;
  std::optional<std::string> cachesFolder_;
  // Bumped to cancel: a read's result is applied only while its kind's number is unchanged.
  std::uint64_t versionRead_ = 0;
  std::uint64_t installedRead_ = 0;
  std::uint64_t settingsRead_ = 0;
  std::uint64_t cacheRead_ = 0;
};

}  // namespace vorbel
