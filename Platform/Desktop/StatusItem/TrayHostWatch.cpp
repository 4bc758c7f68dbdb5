#include "Platform/Desktop/StatusItem/TrayHostWatch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusError>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QXmlStreamReader>

#include "Platform/Desktop/Windows/X11Selections.h"

namespace vorbel {
namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString hostProperty = QStringLiteral("IsStatusNotifierHostRegistered");

// Qt's tray reads whether a host is registered through an interface it builds from the
// watcher's introspection, and takes a property that is not described there for false: it then
// builds an XEmbed icon even where the watcher answers that a host is registered. So a host
// counts only when the watcher describes the property, as Qt sees it, and says it is registered.
enum class HostAnswer { registered, none, unanswered };

// Neither question starts a watcher that is not there.
QDBusMessage watcherCall(const QString& interface, const QString& method) {
  QDBusMessage call = QDBusMessage::createMethodCall(watcherName, watcherPath, interface, method);
  call.setAutoStartService(false);
  return call;
}

QDBusMessage descriptionQuestion() {
  return watcherCall(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
}

QDBusMessage hostQuestion() {
  QDBusMessage call = watcherCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << watcherName << hostProperty;
  return call;
}

// A watcher that is there but let the question go unanswered, or went without answering.
bool leftUnanswered(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ErrorMessage) return false;
  const QDBusError::ErrorType error = QDBusError(reply).type();
  return error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
}

// Whether the introspection describes a readable boolean host property on the watcher's
// interface of the object itself (not of an object below it).
bool describesHostProperty(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  QXmlStreamReader xml(reply.arguments().first().toString());
  int depth = 0;
  bool inWatcherInterface = false;
  while (!xml.atEnd() && !xml.hasError()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement && --depth < 2) inWatcherInterface = false;
    if (token != QXmlStreamReader::StartElement) continue;
    ++depth;
    const QXmlStreamAttributes attributes = xml.attributes();
    const auto attribute = [&](const char* name) { return attributes.value(QLatin1String(name)); };
    if (depth == 2 && xml.name() == u"interface") inWatcherInterface = attribute("name") == watcherName;
    if (depth == 3 && inWatcherInterface && xml.name() == u"property" && attribute("name") == hostProperty &&
        attribute("type") == u"b" && attribute("access").startsWith(u"read")) {
      return true;
    }
  }
  return false;
}

bool saysHostRegistered(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Asks the watcher, without waiting, whether a host is registered as Qt's tray would see it.
void askWhetherHostRegistered(QDBusConnection bus, QObject* context, int timeoutMillis,
                              std::function<void(HostAnswer)> answered) {
  callAsync(
      bus, descriptionQuestion(), context,
      [bus, context, timeoutMillis, answered = std::move(answered)](const QDBusMessage& description) {
        if (leftUnanswered(description)) return answered(HostAnswer::unanswered);
        if (!describesHostProperty(description)) return answered(HostAnswer::none);
        callAsync(
            bus, hostQuestion(), context,
            [answered](const QDBusMessage& reply) {
              if (leftUnanswered(reply)) return answered(HostAnswer::unanswered);
              answered(saysHostRegistered(reply) ? HostAnswer::registered : HostAnswer::none);
            },
            timeoutMillis);
      },
      timeoutMillis);
}

}  // namespace

std::string systemTraySelection(int screen) { return "_NET_SYSTEM_TRAY_S" + std::to_string(screen); }

// Sees the X events Qt reads from the display and keeps the tray selection's owner.
struct TrayHostWatch::XEmbed final : QAbstractNativeEventFilter {
  xcb_connection_t* connection;
  xcb_atom_t selection;
  xcb_atom_t manager;
  xcb_window_t owner = XCB_WINDOW_NONE;
  std::function<void()> changed;

  XEmbed(xcb_connection_t* x11, std::function<void()> onChange)
      : connection(x11),
        selection(x11Atom(x11, systemTraySelection(displayScreen()))),
        manager(x11Atom(x11, "MANAGER")),
        changed(std::move(onChange)) {
    lookForOwner();
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~XEmbed() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  }

  // The owner's window is watched so that its end is seen. A tray that ends between the question
  // and the watch would go unseen, so the owner is asked again once the watch is in place: the
  // server answers our requests in order, and a destroyed owner leaves the selection unowned.
  void lookForOwner() {
    owner = selectionOwner(connection, selection);
    while (owner != XCB_WINDOW_NONE) {
      const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      xcb_change_window_attributes(connection, owner, XCB_CW_EVENT_MASK, &mask);
      const xcb_window_t stillOwner = selectionOwner(connection, selection);
      if (stillOwner == owner) return;
      owner = stillOwner;
    }
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & ~0x80;
    bool relevant = false;
    if (kind == XCB_CLIENT_MESSAGE) {
      const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
      relevant = client->type == manager && client->format == 32 && client->data.data32[1] == selection;
    } else if (kind == XCB_DESTROY_NOTIFY) {
      relevant = owner != XCB_WINDOW_NONE && reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == owner;
    }
    if (relevant) {
      lookForOwner();
      changed();
    }
    return false;
  }
};

struct TrayHostWatch::State {
  QDBusConnection bus;
  QObject context;  // ends pending answers with the watch
  std::unique_ptr<QDBusServiceWatcher> nameWatch;
  std::unique_ptr<BusSignal> registered;
  std::unique_ptr<BusSignal> unregistered;
  std::unique_ptr<XEmbed> xembed;
  bool statusNotifierHost = false;
  unsigned question = 0;  // only the answer to the latest question counts
  bool toldAvailable = false;
  int answerMillis;
  std::function<void(bool)> onChange;

  State(QDBusConnection connection, int answerTime) : bus(std::move(connection)), answerMillis(answerTime) {}

  bool available() const { return statusNotifierHost || (xembed && xembed->owner != XCB_WINDOW_NONE); }

  // Tells a change of `available` once, whichever side it came from.
  void told() {
    if (available() == toldAvailable) return;
    toldAvailable = available();
    if (onChange) onChange(toldAvailable);
  }

  void setHost(bool host) {
    statusNotifierHost = host;
    told();
  }

  void askWatcher() {
    const unsigned asked = ++question;
    askWhetherHostRegistered(bus, &context, answerMillis, [this, asked](HostAnswer answer) {
      if (asked != question) return;
      setHost(answer == HostAnswer::registered);
      if (answer == HostAnswer::unanswered) askWatcher();
    });
  }
};

TrayHostWatch::TrayHostWatch(BusAddress bus, int answerMillis)
    : state_(std::make_unique<State>(connectToBus(bus), answerMillis)) {
  State* state = state_.get();
  if (xcb_connection_t* x11 = x11Connection()) {
    state->xembed = std::make_unique<XEmbed>(x11, [state] { state->told(); });
    state->toldAvailable = state->available();
  }
  if (!state->bus.isConnected()) return;
  state->nameWatch = std::make_unique<QDBusServiceWatcher>(watcherName, state->bus,
                                                           QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(state->nameWatch.get(), &QDBusServiceWatcher::serviceOwnerChanged, &state->context,
                   [state](const QString&, const QString&, const QString& newOwner) {
                     if (newOwner.isEmpty()) {
                       ++state->question;  // an answer still on its way is from the watcher that went
                       state->setHost(false);
                     } else {
                       state->askWatcher();
                     }
                   });
  // Either way the watcher is asked: a host it registers counts only where Qt can see it, and
  // another host may still be there when one goes.
  state->registered = std::make_unique<BusSignal>(state->bus, watcherName, watcherPath, watcherName,
                                                  QStringLiteral("StatusNotifierHostRegistered"),
                                                  [state](const QDBusMessage&) { state->askWatcher(); });
  state->unregistered = std::make_unique<BusSignal>(state->bus, watcherName, watcherPath, watcherName,
                                                    QStringLiteral("StatusNotifierHostUnregistered"),
                                                    [state](const QDBusMessage&) { state->askWatcher(); });
  state->askWatcher();
}

TrayHostWatch::~TrayHostWatch() = default;

void askTrayKindForANewItem(const BusAddress& address, int timeoutMillis, QObject* context,
                            std::function<void(std::optional<TrayKind>)> answered) {
  QDBusConnection bus = connectToBus(address);
  if (!bus.isConnected()) {
    answered(TrayKind::xembed);
    return;
  }
  askWhetherHostRegistered(bus, context, timeoutMillis, [answered = std::move(answered)](HostAnswer answer) {
    if (answer == HostAnswer::unanswered) return answered(std::nullopt);
    answered(answer == HostAnswer::registered ? TrayKind::statusNotifier : TrayKind::xembed);
  });
}

bool TrayHostWatch::statusNotifierHost() const { return state_->statusNotifierHost; }
bool TrayHostWatch::xembedTray() const { return state_->xembed && state_->xembed->owner != XCB_WINDOW_NONE; }
void TrayHostWatch::setOnChange(std::function<void(bool)> onChange) { state_->onChange = std::move(onChange); }

}  // namespace vorbel
