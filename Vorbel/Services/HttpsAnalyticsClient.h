#pragma once
// The usage service's analytics client: each event goes as one HTTPS JSON request to the
// analytics host's capture address, with the project token, a random anonymous id, person
// profiles and the geographic lookup of the address turned off. Events queue (at most
// `maxQueued`) and are sent one after another from a thread of its own; a failed send is logged
// and dropped. Opting out drops what is queued and cuts a send under way short; opting in again
// sends only what comes after. The token is never logged.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "MonitorModel/AnalyticsClient.h"
#include "Platform/Base/Channel.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/Task.h"
#include "Platform/Base/WallClock.h"

namespace vorbel {

class HttpsAnalyticsClient final : public AnalyticsClient {
 public:
  static constexpr std::size_t maxQueued = 64;
  static constexpr const char* capturePath = "/capture/";

  struct Config {
    std::string host;   // "eu.i.posthog.com", or an https origin
    std::string token;  // the project token
    std::string anonymousID;
    std::string caFile;  // empty: the system's certificate authorities
    std::chrono::milliseconds timeLimit{15'000};
  };

  HttpsAnalyticsClient(Config config, const WallClock& wallClock);
  // Drops what is still queued and ends a send under way.
  ~HttpsAnalyticsClient() override;

  void setUp() override;
  void optIn() override;
  void optOut() override;
  bool send(std::string_view event, const nlohmann::json& properties) override;

  // Sends what is queued and stops taking events; returns when the last one is answered.
  void drain();
  // The capture address, or none when the host is not one.
  static std::optional<std::string> captureURL(const std::string& host);
  // The JSON body of one event.
  static nlohmann::json body(const Config& config, std::string_view event, const nlohmann::json& properties,
                             WallTime time);

 private:
  struct Event {
    std::string name;
    nlohmann::json properties;
    WallTime time;
    std::uint64_t optedInAt;  // the opt-in it was taken under
  };
  // The stop source of the send under way, none when the event was taken before an opt-out.
  std::optional<std::stop_source> beginSending(const Event& event);
  void deliver(const Event& event, std::stop_token stop) const;

  Config config_;
  const WallClock& wallClock_;
  std::optional<std::string> url_;
  std::optional<ChannelSender<Event>> queue_;
  std::shared_ptr<std::atomic<std::size_t>> queued_ = std::make_shared<std::atomic<std::size_t>>(0);
  std::mutex mutex_;
  bool optedIn_ = true;
  std::uint64_t optIns_ = 0;  // counts opt-outs too: an event of an earlier count is dropped
  std::optional<std::stop_source> sending_;
  Task worker_;
};

}  // namespace vorbel
