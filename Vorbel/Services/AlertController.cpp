/*
 * Carries alerts from two sources to one poster. Each board change is paired with the switches in
 * force and sent down a channel; the consumer task takes a check, asks its decider and posts the
 * result. Sleep and wake go to the sleep alerts, which post through the same function. The
 * switches serve twice: a copy travels with the check for the decision, and a shared set is asked
 * again while an alert waits. Clicks on notifications go the other way, to the window router.
 */
#include "Vorbel/Services/AlertController.h"

#include "MonitorModel/AppModel.h"
#include "MonitorModel/CheckRun.h"
#include "Platform/Base/Log.h"
#include "Vorbel/Services/NotificationClicks.h"
#include "Vorbel/Startup/Following.h"
#include "Vorbel/Windows/WindowRouter.h"

namespace vorbel {

namespace {

const Logger& log() {
  static const Logger logger("alerts");
  return logger;
}

using AlertSwitches = AlertController::SwitchesNow;

// Posts `alert` for as long as its switch stays on.
void postAlert(NotificationPoster& poster, const Alert& alert, const std::shared_ptr<const AlertSwitches>& switches) {
  // The kind is copied into the predicate because the poster may ask it after the alert reference
  // has gone.
  poster.postWhileWanted(OutgoingNotification::of(alert),
                         wantedWhile(switches, [kind = alert.kind](const AlertFlags& flags) { return flags.allows(kind); }));
}

// Owns the decider: the only reader of the channel, so the decider needs no lock.
void consume(ChannelReceiver<BoardCheck> checks, std::shared_ptr<NotificationPoster> poster,
             std::shared_ptr<const AlertSwitches> switches, const Clock& clock, std::stop_token stop) {
  AlertDecider decider;
  // receive gives none once the channel is finished or a stop is requested, and that ends the
  // loop.
  while (std::optional<BoardCheck> check = checks.receive(stop)) {
    for (const auto& [entry, flags] : check->entries) {
      for (const Alert& alert : decider.alerts(entry, entry.lastHeardAt.value_or(clock.now()), flags)) {
        postAlert(*poster, alert, switches);
      }
    }
  }
}

// Clicks open windows through the router.
NotificationClicks clicksThrough(WindowRouter* router) {
  // The router may be none; a click is then taken and does nothing.
  return {[router](const std::string& identity) {
            if (router) router->openRecordedRequest(identity);
          },
          [router](const MachineID& machine) {
            if (router) router->openMachine(machine);
          },
          [router] {
            if (router) router->bringMonitorForward();
          }};
}

}  // namespace

std::unique_ptr<AlertController> AlertController::make(AppModel& model, AppSettings& settings, WindowRouter* router,
                                                       const std::vector<std::string>& arguments, Services services) {
  // Tested before anything is built, so a check run starts no consumer, follows no changes and
  // sets no click handler.
  if (CheckRun::isCheckRun(arguments)) {
    log().notice("Alerts are off for this run (self check or screenshots)");
    return nullptr;
  }
  return std::make_unique<AlertController>(model, settings, router, std::move(services));
}

AlertController::AlertController(AppModel& model, AppSettings& settings, WindowRouter* router, Services services)
    : AlertController(model, settings, router, std::move(services), LatestChannel<BoardCheck>::make()) {}

// The member order matters: services_ and switches_ are declared before sleepAlerts_ and
// consumer_, whose closures copy the poster and the switches. The consumer captures nothing of the
// controller itself, only the receiver, the shared pointers and the outside clock, so it may run
// before the constructor has finished.
AlertController::AlertController(AppModel& model, AppSettings& settings, WindowRouter* router, Services services,
                                 Channel<BoardCheck> channel)
    : model_(model),
      settings_(settings),
      services_(std::move(services)),
      checks_(std::move(channel.sender)),
      sleepAlerts_(model, settings, services_.wallClock, services_.timeZone,
                   [poster = services_.poster, switches = switches_](const Alert& alert) {
                     postAlert(*poster, alert, switches);
                   }),
      consumer_([receiver = std::move(channel.receiver), poster = services_.poster, switches = switches_,
                 &clock = services_.clock](std::stop_token stop) mutable {
        consume(std::move(receiver), std::move(poster), std::move(switches), clock, std::move(stop));
      }) {
  services_.center.setOnClick([clicks = clicksThrough(router)](const NotificationClick& click) { clicks.clicked(click); });
  watchSwitches();
  watchBoard();
  watchSleep();
}

// The order matters. The followers lose their token first so that no further check is sent, then
// the channel is finished, which lets the consumer's loop end and the wait return. The handlers
// are cleared because the notification center and the sleep source outlive the controller, and the
// sleep handlers hold a pointer to it.
AlertController::~AlertController() {
  alive_.reset();
  checks_.finish();
  consumer_.wait();
  services_.center.setOnClick({});
  if (services_.sleepWake) {
    services_.sleepWake->setOnWillSleep({});
    services_.sleepWake->setOnDidWake({});
  }
}

BoardCheck AlertController::check(const MachineBoard& board, const AppSettings& settings, const AppModel& model) {
  BoardCheck check;
  for (MachineEntry& entry : board.machines()) {
    // The flags need the entry's id, so they are taken before the entry is moved into the check.
    AlertFlags flags = AlertFlags::of(entry.info.id, settings, model);
    check.entries.emplace_back(std::move(entry), std::move(flags));
  }
  return check;
}

void AlertController::watchSwitches() {
  followChanges(services_.main, alive_, [this] { return AlertFlags::of(settings_); },
                [switches = switches_](AlertFlags flags) { switches->set(std::move(flags)); });
}

void AlertController::watchBoard() {
  // Only the board is followed: the switches are read at each change, not watched.
  followChanges(services_.main, alive_, [this] { return model_.board(); },
                [this](const MachineBoard& board) { checks_.send(check(board, settings_, model_)); });
}

void AlertController::watchSleep() {
  SleepWakeSource* source = services_.sleepWake;
  if (!source) return;
  source->setOnWillSleep([this] { sleepAlerts_.willSleep(); });
  source->setOnDidWake([this] { sleepAlerts_.didWake(); });
}

}  // namespace vorbel
