/*
 * Queues usage events and posts them as JSON to one https address, one at a time, on a worker
 * task. setUp must come before send, which refuses events while there is no queue. Events are
 * taken only while opted in, and each carries the consent count of its moment, which the worker
 * compares again before sending. The mutex guards that consent state and the stop source of the
 * request under way, so opting out also reaches a request already started.
 */
#include "Vorbel/Services/HttpsAnalyticsClient.h"

#include <atomic>
#include <ctime>

#include <fmt/format.h>

#include "Platform/Base/Json.h"
#include "Platform/Base/Log.h"
#include "Vorbel/Services/HttpsRequest.h"

namespace vorbel {

namespace {

const Logger& log() {
  static const Logger logger("usage");
  return logger;
}

// "2026-01-31T12:00:00.250Z"
std::string utcText(WallTime time) {
  const std::int64_t millis = time.time_since_epoch().count();
  // Division truncates towards zero, so a part second before 1970 needs one second less: -250 ms
  // becomes second -1 and 750 ms, which reads 23:59:59.750.
  const std::time_t seconds = std::time_t(millis / 1000 - (millis % 1000 < 0 ? 1 : 0));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, ((millis % 1000) + 1000) % 1000);
}

}  // namespace

HttpsAnalyticsClient::HttpsAnalyticsClient(Config config, const WallClock& wallClock)
    : config_(std::move(config)), wallClock_(wallClock), url_(captureURL(config_.host)) {}

// The worker uses the members through this, so it is let go while they all still exist, whatever
// their order of declaration.
HttpsAnalyticsClient::~HttpsAnalyticsClient() { worker_ = Task(); }

std::optional<std::string> HttpsAnalyticsClient::captureURL(const std::string& host) {
  std::string origin = host;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  if (origin.find("://") == std::string::npos) origin = "https://" + origin;
  const std::string url = origin + capturePath;
  // The path is appended to the host, so a "?" or "#" in the host would turn the path into part of
  // a query or fragment.
  if (!isHttpsURL(url) || origin.find_first_of(" \t\r\n?#") != std::string::npos) return std::nullopt;
  return url;
}

nlohmann::json HttpsAnalyticsClient::body(const Config& config, std::string_view event,
                                          const nlohmann::json& properties, WallTime time) {
  // Properties that are not an object are replaced by an empty one. The fixed keys are written
  // after the copy, so they win over the caller's keys of the same name.
  nlohmann::json sent = properties.is_object() ? properties : nlohmann::json::object();
  // No person profile and no location looked up from the address.
  sent["$process_person_profile"] = false;
  sent["$geoip_disable"] = true;
  sent["$lib"] = "vorbel";
  return {{"api_key", config.token},
          {"event", std::string(event)},
          {"distinct_id", config.anonymousID},
          {"properties", std::move(sent)},
          {"timestamp", utcText(time)}};
}

void HttpsAnalyticsClient::setUp() {
  if (queue_) return;
  if (!url_) {
    log().error("The analytics host is not an https address; usage events are not sent");
    return;
  }
  auto channel = UnboundedChannel<Event>::make();
  queue_.emplace(std::move(channel.sender));
  worker_ = Task([this, events = std::move(channel.receiver), queued = queued_](std::stop_token stop) mutable {
    while (std::optional<Event> event = events.receive(stop)) {
      // Counted down before the consent test, so a dropped event gives its place back too.
      --*queued;
      std::optional<std::stop_source> sending = beginSending(*event);
      if (!sending) continue;
      // Copies of a stop source share one state, so a stop of the worker and an opt-out both reach
      // the token the request holds.
      std::stop_callback ending(stop, [source = *sending]() mutable { source.request_stop(); });
      deliver(*event, sending->get_token());
      std::lock_guard lock(mutex_);
      sending_.reset();
    }
  });
}

void HttpsAnalyticsClient::optIn() {
  std::lock_guard lock(mutex_);
  if (optedIn_) return;
  optedIn_ = true;
  ++optIns_;
}

void HttpsAnalyticsClient::optOut() {
  std::lock_guard lock(mutex_);
  if (!optedIn_) return;
  optedIn_ = false;
  ++optIns_;
  if (sending_) sending_->request_stop();
}

std::optional<std::stop_source> HttpsAnalyticsClient::beginSending(const Event& event) {
  std::lock_guard lock(mutex_);
  // An event stamped 1 stays dropped after opting out (2) and in again (3): new consent does not
  // cover events queued under the old one.
  if (!optedIn_ || event.optedInAt != optIns_) return std::nullopt;
  sending_.emplace();
  return sending_;
}

bool HttpsAnalyticsClient::send(std::string_view event, const nlohmann::json& properties) {
  std::uint64_t optedInAt = 0;
  {
    std::lock_guard lock(mutex_);
    if (!optedIn_) return false;
    optedInAt = optIns_;
  }
  if (!queue_ || *queued_ >= maxQueued) return false;
  // Counted before the hand-over, because the worker may take the event and count down at once; a
  // refused event is taken off again below.
  ++*queued_;
  if (queue_->send({std::string(event), properties, wallClock_.now(), optedInAt})) return true;
  --*queued_;
  return false;
}

void HttpsAnalyticsClient::deliver(const Event& event, std::stop_token stop) const {
  // url_ is set here, since setUp starts the worker only with a valid address. A failed request is
  // logged and not retried.
  HttpsRequest request{.url = *url_,
                       .method = "POST",
                       .body = body(config_, event.name, event.properties, event.time).dump(),
                       .headers = {"Content-Type: application/json"},
                       .timeLimit = config_.timeLimit,
                       .maxBodyBytes = 64 * 1024,
                       .caFile = config_.caFile};
  auto answer = performHttps(request, std::move(stop));
  if (!answer) log().notice("Could not send the usage event {}: {}", event.name, answer.error());
}

void HttpsAnalyticsClient::drain() {
  if (!queue_) return;
  // Finishing comes before the wait, since the worker would otherwise keep waiting for events.
  // queue_ stays set, so a later setUp starts no second worker.
  queue_->finish();
  worker_.wait();
}

}  // namespace vorbel
