/*
 * Broadcasts the reload request and subscribes to it, each call getting its connection from
 * connectToBus and giving up when that is not connected.
 */
#include "Platform/Desktop/WidgetHost/WidgetReloadSignal.h"

namespace vorbel::WidgetReloadSignal {

bool send(const BusAddress& bus) {
  QDBusConnection connection = connectToBus(bus);
  if (!connection.isConnected()) return false;
  // True means the message was queued, not that a host received it.
  return connection.send(QDBusMessage::createSignal(path, interface, member));
}

std::unique_ptr<BusSignal> listen(const BusAddress& bus, std::function<void()> reload) {
  QDBusConnection connection = connectToBus(bus);
  if (!connection.isConnected()) return nullptr;
  auto subscription = std::make_unique<BusSignal>(connection, QString(), path, interface, member,
                                                  [reload = std::move(reload)](const QDBusMessage&) { reload(); });
  // A failed subscription becomes null too, so callers have one case to test.
  if (!subscription->connected()) return nullptr;
  return subscription;
}

}  // namespace vorbel::WidgetReloadSignal
