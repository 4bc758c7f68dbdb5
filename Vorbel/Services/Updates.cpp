/*
 * Fetches the update feed on a worker thread and acts on the answer on the main thread. The
 * schedule and the user's request both go through check, which lets one request run at a time and
 * posts its parsed result to finished. State changes happen on the main thread, where posted work
 * first looks whether alive_ has expired, so a late answer never touches a destroyed object. An
 * empty feed turns the whole service off.
 */
#include "Vorbel/Services/Updates.h"

#include <charconv>
#include <utility>

#include "MonitorModel/CheckRun.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/Log.h"
#include "Vorbel/Services/HttpsRequest.h"

namespace vorbel {

namespace {

const Logger& log() {
  static const Logger logger("updates");
  return logger;
}

// Splits at the dots and drops trailing zeros, keeping at least one part: "1.2.0" gives {1, 2} and
// "" gives {0}. A part must be a number to its last character, so "1.3b" gives {1, 0} and then
// {1}; one too large for a long also counts as 0.
std::vector<long> versionParts(std::string_view version) {
  std::vector<long> parts;
  while (true) {
    const std::size_t dot = version.find('.');
    const std::string_view part = version.substr(0, dot);
    long number = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
    parts.push_back(error == std::errc() && end == part.data() + part.size() ? number : 0);
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  while (parts.size() > 1 && parts.back() == 0) parts.pop_back();
  return parts;
}

}  // namespace

Expected<UpdateFeedEntry, std::string> UpdateFeedEntry::parse(std::string_view text) {
  auto parsed = parseJson(text, JsonLimits{maxBytes, 8});
  if (!parsed) return unexpected(std::string("the feed is not JSON"));
  const nlohmann::json& feed = *parsed;
  // Presence is tested before each lookup, since indexing a const JSON object with a missing key
  // is undefined.
  if (!feed.is_object() || !feed.contains("version") || !feed["version"].is_string() || !feed.contains("url") ||
      !feed["url"].is_string()) {
    return unexpected(std::string("the feed lacks a version or a release page"));
  }
  UpdateFeedEntry entry{feed["version"].get<std::string>(), feed["url"].get<std::string>()};
  if (entry.version.empty() || entry.version.size() > 64) return unexpected(std::string("the feed's version is unusable"));
  if (!isHttpsURL(entry.url)) return unexpected(std::string("the feed's release page is not an https address"));
  return entry;
}

// Vectors compare part by part as numbers: {1, 10} comes after {1, 9}, and equal versions are not
// newer.
bool isNewerVersion(std::string_view candidate, std::string_view current) {
  return versionParts(candidate) > versionParts(current);
}

std::unique_ptr<Updates> Updates::make(const InfoDictionary& info, const std::vector<std::string>& arguments,
                                       Services services) {
  std::string feed = info.text(InfoDictionary::updateFeedKey).value_or("");
  if (feed.empty() || CheckRun::isCheckRun(arguments)) {
    log().notice("Updates are off for this build or run");
    // A check run may well have a feed; clearing it is what turns updates off, as isAvailable
    // looks at nothing else.
    feed.clear();
  }
  return std::make_unique<Updates>(std::move(feed), std::move(services));
}

Updates::Updates(std::string feed, Services services) : feed_(std::move(feed)), services_(std::move(services)) {
  if (!isAvailable()) return;
  canCheck_ = true;
  if (services_.defaults) {
    // With no stored choice the checks are on.
    checksAutomatically_ = services_.defaults->boolValue(checksAutomaticallyKey).value_or(true);
  }
}

void Updates::startChecking() {
  if (started_) return;
  // Set even when automatic checks are off, so that turning them on later starts the schedule at
  // once.
  started_ = true;
  if (isAvailable() && checksAutomatically()) schedule();
}

// alive_ goes first, so work already posted to the main thread does nothing. The tasks are
// replaced next, while the members they reach through `this` still exist.
Updates::~Updates() {
  alive_.reset();
  schedule_ = Task();
  check_ = Task();
}

void Updates::setChecksAutomatically(bool on) {
  if (on == checksAutomatically()) return;
  checksAutomatically_ = on;
  if (!isAvailable()) return;
  if (services_.defaults) services_.defaults->set(checksAutomaticallyKey, on);
  if (on) {
    if (started_) schedule();
    return;
  }
  schedule_ = Task();
  // A scheduled check under way is cut short, and whatever it brings back is dropped.
  if (automaticCheckUnderWay_) {
    // The answer may already be on its way to the main thread when the cancel comes, so the flag
    // makes finished discard it.
    check_.cancel();
    dropsCheckUnderWay_ = true;
  }
}

void Updates::schedule() {
  std::weak_ptr<int> alive = alive_;
  schedule_ = Task([this, alive](std::stop_token stop) {
    // The first check is posted before any sleep. A stop requested between the post and its run
    // keeps that check from starting.
    do {
      services_.main.post([this, alive, stop] {
        if (!alive.expired() && !stop.stop_requested()) check(false);
      });
    } while (services_.clock.sleepFor(checkInterval, std::chrono::minutes(10), stop));
  });
}

void Updates::checkNow() {
  if (isAvailable()) check(true);
}

void Updates::check(bool userStarted) {
  // A request made while another runs is dropped, not queued.
  if (!canCheck()) return;  // one check at a time
  canCheck_ = false;
  automaticCheckUnderWay_ = !userStarted;
  std::weak_ptr<int> alive = alive_;
  HttpsRequest request{.url = feed_,
                       .timeLimit = services_.timeLimit,
                       .maxBodyBytes = UpdateFeedEntry::maxBytes,
                       .caFile = services_.caFile};
  // The request is captured by copy, so the transfer reads no member of this object from the
  // worker thread.
  check_ = Task([this, alive, userStarted, request](std::stop_token stop) {
    auto answer = performHttps(request, stop);
    Expected<UpdateFeedEntry, std::string> entry =
        answer ? UpdateFeedEntry::parse(*answer) : Expected<UpdateFeedEntry, std::string>(unexpected(answer.error()));
    services_.main.post([this, alive, userStarted, entry = std::move(entry)] {
      if (!alive.expired()) finished(userStarted, entry);
    });
  });
}

void Updates::finished(bool userStarted, const Expected<UpdateFeedEntry, std::string>& entry) {
  // Must come before the check(false) below, which would otherwise return at once.
  canCheck_ = true;
  automaticCheckUnderWay_ = false;
  if (std::exchange(dropsCheckUnderWay_, false)) {
    // Turned on again meanwhile: the schedule's first check found this one under way.
    if (checksAutomatically() && started_) check(false);
    return;
  }
  // Failed checks count as checked too; dropped ones have returned above.
  lastChecked_ = services_.wallClock.now();
  if (!entry) {
    log().error("Could not check for updates: {}", entry.error());
    return;
  }
  if (!isNewerVersion(entry->version, services_.currentVersion)) {
    log().notice("Vorbel {} is up to date (the newest is {})", services_.currentVersion, entry->version);
    return;
  }
  // The ready version outlasts later checks that fail or find nothing newer; only a user's check
  // that finds a newer version clears it.
  if (!userStarted) {
    readyVersion_ = entry->version;
    log().notice("Update {} is ready", entry->version);
    return;
  }
  // The user attends to the update: its release page, nothing downloaded.
  readyVersion_ = std::nullopt;
  if (services_.openWebLink) services_.openWebLink(entry->url);
}

}  // namespace vorbel
