#pragma once
// Which D-Bus a desktop service talks on: the standard system or session bus, or a bus at an
// explicit address (a private daemon in tests). Each address gets one named Qt connection.
#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>
#include <memory>
#include <string>

namespace vorbel {

struct BusAddress {
  enum class Kind { session, system };
  Kind kind = Kind::session;
  std::string address;  // empty: the standard bus of that kind

  static BusAddress session() { return {Kind::session, {}}; }
  static BusAddress system() { return {Kind::system, {}}; }
  static BusAddress at(Kind kind, std::string address) { return {kind, std::move(address)}; }
};

QDBusConnection connectToBus(const BusAddress& bus);

// A subscription to one D-Bus signal, delivered on the thread that made it; dropped with the
// object. An empty `sender` accepts the signal from any sender.
class BusSignal {
 public:
  using Handler = std::function<void(const QDBusMessage&)>;
  BusSignal(QDBusConnection bus, const QString& sender, const QString& path, const QString& interface,
            const QString& member, Handler handler);
  ~BusSignal();
  BusSignal(const BusSignal&) = delete;
  BusSignal& operator=(const BusSignal&) = delete;

  bool connected() const { return connected_; }

 private:
  class Relay;
  std::unique_ptr<Relay> relay_;
  bool connected_ = false;
};

// Calls `done` on the calling thread's event loop with the reply (or the error message) of an
// asynchronous call. `context` ends the wait early when it is destroyed.
void callAsync(QDBusConnection bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusMessage&)> done, int timeoutMillis = -1);

}  // namespace vorbel
