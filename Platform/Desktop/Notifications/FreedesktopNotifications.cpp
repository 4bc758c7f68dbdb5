#include "Platform/Desktop/Notifications/FreedesktopNotifications.h"

#include <QDBusServiceWatcher>
#include <QMetaObject>
#include <QTimer>
#include <QVariantMap>

#include <limits>
#include <utility>

namespace vorbel {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");
// What D-Bus takes for "no timeout": the reply to a post is awaited however late it comes.
constexpr int kLongestWait = std::numeric_limits<int>::max();

QDBusMessage call(const char* member) { return QDBusMessage::createMethodCall(service, path, interface, member); }

std::string errorText(const QDBusMessage& reply) {
  const QString message = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
  return message.toStdString();
}

}  // namespace

std::string escapeNotificationMarkup(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

struct FreedesktopNotifications::State {
  struct Shown {
    std::string identifier;
    std::map<std::string, std::string> userInfo;
    QString owner;  // the unique bus name of the server that took it
  };

  QDBusConnection bus;
  NotificationSender sender;
  int answerMillis;
  std::optional<QStringList> capabilities;
  std::map<uint, Shown> shown;
  std::map<std::string, uint> ids;
  std::function<void(const NotificationClick&)> onClick;
  std::unique_ptr<BusSignal> actionInvoked;
  std::unique_ptr<BusSignal> closed;
  std::unique_ptr<QDBusServiceWatcher> serverWatcher;
  QObject context;  // last: destroyed first, which drops work still queued for this state

  State(QDBusConnection connection, NotificationSender from, int answerTime)
      : bus(std::move(connection)), sender(std::move(from)), answerMillis(answerTime) {}

  // Runs `work` on the main thread, after anything queued before it and once the server's
  // signals are heard.
  void queue(std::function<void()> work) {
    QMetaObject::invokeMethod(
        &context,
        [this, work = std::move(work)] {
          subscribe();
          work();
        },
        Qt::QueuedConnection);
  }

  // Answers no error once the server has told its capabilities, else why it did not.
  void fetchCapabilities(std::function<void(ErrorText)> then) {
    callAsync(bus, call("GetCapabilities"), &context, [this, then = std::move(then)](const QDBusMessage& reply) {
      if (reply.type() != QDBusMessage::ReplyMessage) return then(errorText(reply));
      if (reply.arguments().isEmpty()) return then("the notification server named no capabilities");
      capabilities = reply.arguments().first().toStringList();
      then(std::nullopt);
    });
  }

  bool can(const char* capability) const {
    return capabilities && capabilities->contains(QLatin1String(capability));
  }

  void notify(const DesktopNotification& n, std::function<void(ErrorText)> done) {
    const auto previous = ids.find(n.identifier);
    const uint replaces = previous == ids.end() ? 0 : previous->second;
    QVariantMap hints{{"desktop-entry", QString::fromStdString(sender.desktopEntry)}};
    if (n.plays) hints.insert("sound-name", QStringLiteral("message-new-instant"));
    else hints.insert("suppress-sound", true);
    const std::string body = can("body-markup") ? escapeNotificationMarkup(n.body) : n.body;
    QDBusMessage message = call("Notify");
    message << QString::fromStdString(sender.appName) << replaces << QString::fromStdString(sender.appIcon)
            << QString::fromStdString(n.title) << QString::fromStdString(body)
            << (can("actions") ? QStringList{defaultAction, QStringLiteral("Open")} : QStringList())
            << hints << qint32(-1);
    // The post is answered within `answerMillis` either way, so posts queued behind it go on;
    // a server that shows it later still gets its id kept, so a click on it opens what it is about.
    auto answer = std::make_shared<std::function<void(ErrorText)>>(std::move(done));
    const auto tell = [answer](ErrorText error) {
      if (*answer) std::exchange(*answer, {})(std::move(error));
    };
    QTimer::singleShot(answerMillis, &context, [tell] { tell("the notification server did not answer in time"); });
    callAsync(
        bus, message, &context,
        [this, n, replaces, tell](const QDBusMessage& reply) {
          if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return tell(errorText(reply));
          const uint id = reply.arguments().first().toUInt();
          if (replaces != 0 && replaces != id) shown.erase(replaces);
          shown[id] = {n.identifier, n.userInfo, reply.service()};
          ids[n.identifier] = id;
          tell(std::nullopt);
        },
        kLongestWait);
  }

  void forget(uint id) {
    const auto it = shown.find(id);
    if (it == shown.end()) return;
    if (const auto named = ids.find(it->second.identifier); named != ids.end() && named->second == id) {
      ids.erase(named);
    }
    shown.erase(it);
  }

  // The notification `id` if we posted it and `message` comes from the server that took it.
  const Shown* ours(const QDBusMessage& message, uint id) const {
    const auto it = shown.find(id);
    if (it == shown.end() || it->second.owner != message.service()) return nullptr;
    return &it->second;
  }

  // At the first use, not when built: each subscription is a round trip to the bus daemon
  // that the app's start need not wait for, and the signals only concern what it posts.
  void subscribe() {
    if (serverWatcher) return;
    actionInvoked = std::make_unique<BusSignal>(bus, service, path, interface, "ActionInvoked", [this](const QDBusMessage& m) {
      if (m.arguments().size() < 2) return;
      const Shown* notification = ours(m, m.arguments()[0].toUInt());
      if (!notification || m.arguments()[1].toString() != defaultAction || !onClick) return;
      onClick({notification->identifier, notification->userInfo});
    });
    closed = std::make_unique<BusSignal>(bus, service, path, interface, "NotificationClosed", [this](const QDBusMessage& m) {
      if (m.arguments().isEmpty()) return;
      const uint id = m.arguments()[0].toUInt();
      if (ours(m, id)) forget(id);
    });
    // A new server knows nothing of the old one's notifications or features.
    serverWatcher = std::make_unique<QDBusServiceWatcher>(service, bus, QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(serverWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, &context, [this] {
      capabilities.reset();
      shown.clear();
      ids.clear();
    });
  }
};

FreedesktopNotifications::FreedesktopNotifications(BusAddress bus, NotificationSender sender, int answerMillis)
    : state_(std::make_unique<State>(connectToBus(bus), std::move(sender), answerMillis)) {}

FreedesktopNotifications::~FreedesktopNotifications() = default;

void FreedesktopNotifications::requestAuthorization(std::function<void(bool, ErrorText)> done) {
  state_->queue([state = state_.get(), done = std::move(done)] {
    if (!state->bus.isConnected()) {
      return done(false, "no session bus: " + state->bus.lastError().message().toStdString());
    }
    state->fetchCapabilities([done](ErrorText error) { done(!error, error); });
  });
}

void FreedesktopNotifications::authorizationStatus(std::function<void(NotificationAuthorization)> done) {
  state_->queue([state = state_.get(), done = std::move(done)] {
    state->fetchCapabilities([state, done](ErrorText error) {
      if (error) return done(NotificationAuthorization::unreachable);
      done(state->can("actions") ? NotificationAuthorization::authorized : NotificationAuthorization::provisional);
    });
  });
}

void FreedesktopNotifications::add(const DesktopNotification& notification, std::function<void(ErrorText)> done) {
  state_->queue([state = state_.get(), notification, done = std::move(done)]() mutable {
    if (state->capabilities) return state->notify(notification, std::move(done));
    state->fetchCapabilities([state, notification, done = std::move(done)](ErrorText) mutable {
      state->notify(notification, std::move(done));
    });
  });
}

void FreedesktopNotifications::setOnClick(std::function<void(const NotificationClick&)> onClick) {
  state_->queue([state = state_.get(), onClick = std::move(onClick)] { state->onClick = onClick; });
}

}  // namespace vorbel
