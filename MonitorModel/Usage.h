#pragma once
// The usage service: sends the named usage events and, once a day, the summary of the day
// before, through the analytics client. Nothing is sent unless the build is configured for
// sharing, the run is not a check run, the user's sharing setting is on, the service follows
// that setting (after the first-run welcome) and the client is set up. The day's summary is
// kept in the defaults store only while sharing is configured and on, so switching sharing off
// removes it for good. Lives on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MonitorModel/AnalyticsClient.h"
#include "MonitorModel/DailySummary.h"
#include "MonitorModel/UsageEvent.h"
#include "Platform/Base/WallTime.h"

namespace vorbel {

class AppModel;
class AppSettings;
struct ChipProfile;

class Usage {
 public:
  static constexpr std::string_view summaryKey = "usageDailySummary";
  using TimeZone = std::function<std::string()>;

  // `token` is the build's analytics project token, if it has one. The settings, their store
  // and the client must outlive the service.
  Usage(AppSettings& settings, AnalyticsClient& client, const std::optional<std::string>& token,
        const std::vector<std::string>& arguments, TimeZone timeZone);

  bool isConfigured() const { return configured_; }
  const std::optional<DailySummary>& summary() const { return summary_; }

  // Sends the event by name, without properties; never the daily summary.
  void track(UsageEvent event);
  // Starts following the sharing setting (once; later calls do nothing): on, also now, sets
  // the client up once and sends "app_opened"; off drops the summary and its stored copy.
  void followSharing();
  // Feeds this machine's live reading from the board: only for the real data source, never
  // for a made-up machine.
  void noteBoard(const AppModel& model, WallTime now);
  // Folds one live reading of this machine into the day's summary, first sending a finished
  // day's summary.
  void noteSample(const MetricsSnapshot& snapshot, const ChipProfile& chip, WallTime now);

 private:
  bool canSend() const;
  bool sharingOn() const;
  void followSetting();
  void applySharing(bool on);
  void readStoredSummary();
  bool sendSummary(const DailySummary& summary);

  AppSettings& settings_;
  AnalyticsClient& client_;
  const bool configured_;
  TimeZone timeZone_;
  bool following_ = false;
  bool clientSetUp_ = false;
  bool storedRead_ = false;
  std::optional<DailySummary> summary_;
  // Observation callbacks check it, so a change after the service is gone does nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vorbel
