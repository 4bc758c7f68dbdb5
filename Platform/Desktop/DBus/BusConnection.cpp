/*
 * Opens bus connections and turns QtDBus signals and pending replies into std::function callbacks.
 * A BusSignal owns a Relay, the QObject whose slot QtDBus calls, while callAsync hangs a watcher
 * on the caller's context object.
 */
#include "Platform/Desktop/DBus/BusConnection.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vorbel {

QDBusConnection connectToBus(const BusAddress& bus) {
  const bool system = bus.kind == BusAddress::Kind::system;
  if (bus.address.empty()) return system ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
  const QString address = QString::fromStdString(bus.address);
  // One named connection per address: Qt hands back the open one when the name is known.
  const QString name = QStringLiteral("vorbel-%1-%2").arg(system ? "system" : "session", address);
  // An unreachable address still yields a connection object, so callers have to test
  // isConnected().
  return QDBusConnection::connectToBus(address, name);
}

class BusSignal::Relay : public QObject {
  Q_OBJECT
 public:
  explicit Relay(Handler handler) : handler_(std::move(handler)) {}
 public Q_SLOTS:
  void deliver(const QDBusMessage& message) { handler_(message); }

 private:
  Handler handler_;
};

BusSignal::BusSignal(QDBusConnection bus, const QString& sender, const QString& path,
                     const QString& interface, const QString& member, Handler handler)
    : relay_(std::make_unique<Relay>(std::move(handler))) {
  // SLOT() is matched as text at run time: if it stops fitting the signature of deliver, the code
  // still compiles and only connected_ turns false.
  connected_ = bus.connect(sender, path, interface, member, relay_.get(),
                           SLOT(deliver(QDBusMessage)));
}

BusSignal::~BusSignal() = default;  // QtDBus drops a connection whose receiver is destroyed

void callAsync(QDBusConnection bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusMessage&)> done, int timeoutMillis) {
  // `context` owns the watcher and must not be null, or the connect below fails and `done` never
  // runs.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMillis), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                     // Deletion is only queued here, so the watcher is still alive for reply().
                     finished->deleteLater();
                     done(finished->reply());
                   });
}

}  // namespace vorbel

#include "BusConnection.moc"
