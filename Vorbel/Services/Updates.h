#pragma once
// Software updates: checks the build's HTTPS update feed (a JSON object with the newest
// "version" and the https "url" of its release page) once the app starts the checks (after the
// tray item's first picture: the feed is no part of it) and every day after while automatic
// checks are on, and whenever the user asks. A scheduled check that finds a newer
// version makes it the ready version the dropdown offers; a check the user asked for opens the
// release page of a newer version in the browser. Nothing downloaded is ever run or installed.
// Whether checks run automatically is kept in the settings, so a user who turned them off is
// not checked for at the next launch either; turning them off also ends a scheduled check under
// way, and drops what it brings back. Off, touching nothing, for a build without a feed
// and for a check run. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/Clock.h"
#include "Platform/Base/DefaultsStore.h"
#include "Platform/Base/Expected.h"
#include "Platform/Base/MainExecutor.h"
#include "Platform/Base/Observable.h"
#include "Platform/Base/Task.h"
#include "Platform/Base/WallClock.h"
#include "Vorbel/Services/InfoDictionary.h"

namespace vorbel {

// The newest release the feed names.
struct UpdateFeedEntry {
  static constexpr std::size_t maxBytes = 64 * 1024;
  std::string version;  // dotted numbers, "1.4.2"
  std::string url;      // its release page, https

  static Expected<UpdateFeedEntry, std::string> parse(std::string_view text);
  bool operator==(const UpdateFeedEntry&) const = default;
};

// Whether dotted version `candidate` comes after `current` ("1.10" after "1.9"; "1.2" equals
// "1.2.0"); a part that is not a number counts as 0.
bool isNewerVersion(std::string_view candidate, std::string_view current);

class Updates : public Observable {
 public:
  static constexpr Duration checkInterval = std::chrono::hours(24);
  static constexpr std::string_view checksAutomaticallyKey = "checksForUpdatesAutomatically";

  struct Services {
    MainExecutor& main;
    const Clock& clock;  // the continuous clock: the daily schedule
    const WallClock& wallClock;
    std::function<void(const std::string& url)> openWebLink;
    std::string currentVersion;
    std::string caFile;  // empty: the system's certificate authorities
    std::chrono::milliseconds timeLimit{15'000};
    // Where the automatic-check switch is kept; none: in memory only, on at start.
    DefaultsStore* defaults = nullptr;
  };

  // Available only with a feed in the dictionary and outside a check run; otherwise logs
  // that updates are off.
  static std::unique_ptr<Updates> make(const InfoDictionary& info, const std::vector<std::string>& arguments,
                                       Services services);
  // `feed` empty: off. Nothing is asked of the feed until `startChecking` or the user's check.
  Updates(std::string feed, Services services);
  ~Updates();

  bool isAvailable() const { return !feed_.empty(); }
  bool canCheck() const { return canCheck_.get(); }
  std::optional<std::string> readyVersion() const { return readyVersion_.get(); }
  std::optional<WallTime> lastChecked() const { return lastChecked_.get(); }
  bool checksAutomatically() const { return checksAutomatically_.get(); }
  void setChecksAutomatically(bool on);
  // Begins the automatic checks (once; later calls do nothing): with them on, the first starts
  // at once.
  void startChecking();

  // The user's check: a newer version opens its release page.
  void checkNow();

 private:
  void schedule();
  void check(bool userStarted);
  void finished(bool userStarted, const Expected<UpdateFeedEntry, std::string>& entry);

  const std::string feed_;
  Services services_;
  Observed<bool> canCheck_{registrar(), false};
  Observed<std::optional<std::string>> readyVersion_{registrar()};
  Observed<std::optional<WallTime>> lastChecked_{registrar()};
  Observed<bool> checksAutomatically_{registrar(), true};
  bool started_ = false;
  bool automaticCheckUnderWay_ = false;
  bool dropsCheckUnderWay_ = false;  // automatic checks were turned off while it ran
  Task schedule_;
  Task check_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
