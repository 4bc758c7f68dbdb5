#include "Platform/Desktop/Power/LogindSleepWatch.h"

#include "Platform/Base/Log.h"

#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>

#include <optional>

namespace vorbel {
namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
// GNOME names its screen saver apart; KDE and others use the freedesktop name.
const QString screenSavers[] = {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")};

const Logger& log() {
  static const Logger logger("power");
  return logger;
}

}  // namespace

struct LogindSleepWatch::State {
  BusAddress systemAddress;
  BusAddress sessionAddress;
  // Not connected until the watch starts.
  QDBusConnection system{QString()};
  QDBusConnection session{QString()};
  std::function<void()> willSleep, didWake, screensDidWake;
  std::optional<QDBusUnixFileDescriptor> delay;  // the inhibitor; closing it lets sleep go on
  bool asking = false;
  std::unique_ptr<BusSignal> prepareForSleep;
  std::vector<std::unique_ptr<BusSignal>> screenSaverSignals;
  QObject context;  // last: destroyed first, dropping replies still on their way

  State(BusAddress systemBus, BusAddress sessionBus)
      : systemAddress(std::move(systemBus)), sessionAddress(std::move(sessionBus)) {}

  // Connects, subscribes and takes the sleep delay once something is to be told: the system
  // bus's connection and each subscription are round trips to a bus daemon, which the app's
  // start need not wait for. None of it before, so a watch nobody listens to costs nothing.
  void start(const std::function<void()>& callback) {
    if (prepareForSleep || !callback) return;
    system = connectToBus(systemAddress);
    session = connectToBus(sessionAddress);
    prepareForSleep = std::make_unique<BusSignal>(system, logind, logindPath, manager, "PrepareForSleep",
                                                  [this](const QDBusMessage& message) { prepare(message); });
    for (const QString& screenSaver : screenSavers) {
      screenSaverSignals.push_back(std::make_unique<BusSignal>(
          session, QString(), QString(), screenSaver, "ActiveChanged", [this](const QDBusMessage& message) {
            if (!message.arguments().isEmpty() && !message.arguments().first().toBool() && screensDidWake) {
              screensDidWake();
            }
          }));
    }
    takeDelay();
  }

  void takeDelay() {
    if (delay || asking || !system.isConnected()) return;
    asking = true;
    QDBusMessage call = QDBusMessage::createMethodCall(logind, logindPath, manager, "Inhibit");
    call << QStringLiteral("sleep") << QStringLiteral("Vorbel")
         << QStringLiteral("Records the readings before the computer sleeps") << QStringLiteral("delay");
    callAsync(system, call, &context, [this](const QDBusMessage& reply) {
      asking = false;
      if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        log().notice("No sleep delay from logind: {}", reply.errorMessage().toStdString());
        return;
      }
      const auto fd = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
      if (fd.isValid()) delay = fd;
    });
  }

  void prepare(const QDBusMessage& message) {
    if (message.arguments().isEmpty()) return;
    if (message.arguments().first().toBool()) {
      if (willSleep) willSleep();
      delay.reset();
    } else {
      if (didWake) didWake();
      takeDelay();
    }
  }
};

LogindSleepWatch::LogindSleepWatch(BusAddress system, BusAddress session)
    : state_(std::make_unique<State>(std::move(system), std::move(session))) {}

LogindSleepWatch::~LogindSleepWatch() = default;

void LogindSleepWatch::setOnWillSleep(std::function<void()> callback) {
  state_->start(callback);
  state_->willSleep = std::move(callback);
}
void LogindSleepWatch::setOnDidWake(std::function<void()> callback) {
  state_->start(callback);
  state_->didWake = std::move(callback);
}
void LogindSleepWatch::setOnScreensDidWake(std::function<void()> callback) {
  state_->start(callback);
  state_->screensDidWake = std::move(callback);
}

bool LogindSleepWatch::holdsSleepDelay() const { return state_->delay.has_value(); }

}  // namespace vorbel
