/*
 * Lets events reach the analytics client only while canSend holds, and gathers one day's summary
 * in memory with a copy in the defaults store. followSharing reads the setting under observation,
 * and applySharing acts on its value at the start and after each change. Board readings pass from
 * noteBoard to noteSample, which sends a finished day before starting the next. Until
 * followSharing has run, samples are recorded but nothing is sent.
 */
#include "MonitorModel/Usage.h"

#include "MonitorModel/AppModel.h"
#include "MonitorModel/AppSettings.h"
#include "MonitorModel/UsageSharing.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/Observable.h"
#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {
namespace {

const Logger& logger() {
  static const Logger log("usage");
  return log;
}

}  // namespace

Usage::Usage(AppSettings& settings, AnalyticsClient& client, const std::optional<std::string>& token,
             const std::vector<std::string>& arguments, TimeZone timeZone)
    : settings_(settings),
      client_(client),
      configured_(UsageSharing::isConfigured(token, arguments)),
      timeZone_(std::move(timeZone)) {
  if (!configured_) logger().notice("Usage sharing is off for this build or run");
}

bool Usage::sharingOn() const { return configured_ && settings_.sharesUsage(); }

bool Usage::canSend() const { return sharingOn() && following_ && clientSetUp_; }

void Usage::track(UsageEvent event) {
  // The daily summary needs its properties, so it goes out only through sendSummary.
  if (event == UsageEvent::dailySummary || !canSend()) return;
  client_.send(rawValue(event), nlohmann::json::object());
}

void Usage::followSharing() {
  if (following_) return;
  // Set before followSetting, because the first applySharing tracks an event and canSend requires
  // this flag.
  following_ = true;
  followSetting();
}

void Usage::followSetting() {
  const bool on = withObservationTracking(
      [this] { return settings_.sharesUsage(); },
      [this, alive = std::weak_ptr(alive_)] {
        if (!alive.expired()) followSetting();  // re-armed on each change
      });
  applySharing(on);
}

void Usage::applySharing(bool on) {
  if (!on) {
    summary_.reset();
    settings_.defaults().remove(summaryKey);
    // The stored copy is gone, so turning sharing on again starts from an empty summary.
    storedRead_ = true;  // not read again in this process
    if (clientSetUp_) client_.optOut();
    return;
  }
  if (!configured_) return;
  if (!clientSetUp_) {
    client_.setUp();
    clientSetUp_ = true;
    logger().notice("Usage sharing is on");
  }
  // Must come before the event below, since an earlier switch to off may have opted the client
  // out.
  client_.optIn();
  track(UsageEvent::appOpened);
}

void Usage::noteBoard(const AppModel& model, WallTime now) {
  if (settings_.dataSource() != DataSource::real) return;
  const MachineID thisMac = MachineID::thisMac();
  if (model.madeUpMachines().contains(thisMac)) return;
  const auto entry = model.entry(thisMac);
  if (!entry || entry->status != MachineStatus::live || !entry->snapshot) return;
  noteSample(*entry->snapshot, entry->info.chip, now);
}

void Usage::noteSample(const MetricsSnapshot& snapshot, const ChipProfile& chip, WallTime now) {
  if (!sharingOn()) return;  // nothing is gathered that could not be sent
  readStoredSummary();
  const std::string today = DailySummary::dayKey(now, timeZone_());
  if (summary_ && summary_->day != today) {
    // Only one day is held at a time, so today's samples are not recorded until the finished day
    // has gone out.
    if (!sendSummary(*summary_)) return;  // kept, and sent at a later sample
    summary_.reset();
  }
  // The copy lets the store be written only when recording changed the summary or no stored copy
  // exists.
  const std::optional<DailySummary> before = summary_;
  if (!summary_) summary_ = DailySummary(today);
  summary_->record(snapshot, chip.name, chip.gpuWorkingSetBytes);
  if (summary_ != before || !settings_.defaults().object(summaryKey)) {
    settings_.defaults().set(summaryKey, summary_->json());
  }
}

void Usage::readStoredSummary() {
  if (storedRead_) return;
  // Marked even when nothing is found, so the store is read at most once.
  storedRead_ = true;
  if (auto text = settings_.defaults().string(summaryKey)) summary_ = DailySummary::fromJson(*text);
}

bool Usage::sendSummary(const DailySummary& summary) {
  if (!canSend() ||
      !client_.send(rawValue(UsageEvent::dailySummary), summary.eventProperties())) {
    logger().debug("The usage summary for {} waits until it can be sent", summary.day);
    return false;
  }
  logger().info("Sent the usage summary for {}", summary.day);
  return true;
}

}  // namespace vorbel
