#include "Platform/Desktop/StatusItem/TrayHostWatch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusError>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include "Platform/Desktop/Windows/X11Selections.h"

namespace vorbel {
namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// Asks the watcher whether a host is registered; a watcher that is not there is not started
// for the question.
QDBusMessage hostQuestion() {
  QDBusMessage call = QDBusMessage::createMethodCall(watcherName, watcherPath,
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call << watcherName << QStringLiteral("IsStatusNotifierHostRegistered");
  call.setAutoStartService(false);
  return call;
}

// A watcher that is there but let the question go unanswered, or went without answering.
bool leftUnanswered(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ErrorMessage) return false;
  const QDBusError::ErrorType error = QDBusError(reply).type();
  return error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
}

bool saysHostRegistered(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().value<QDBusVariant>().variant().toBool();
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
    callAsync(
        bus, hostQuestion(), &context,
        [this, asked](const QDBusMessage& reply) {
          if (asked != question) return;
          setHost(saysHostRegistered(reply));
          if (leftUnanswered(reply)) askWatcher();
        },
        answerMillis);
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
  state->registered = std::make_unique<BusSignal>(state->bus, watcherName, watcherPath, watcherName,
                                                  QStringLiteral("StatusNotifierHostRegistered"),
                                                  [state](const QDBusMessage&) {
                                                    ++state->question;
                                                    state->setHost(true);
                                                  });
  // Another host may still be there: ask.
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
  callAsync(
      bus, hostQuestion(), context,
      [answered = std::move(answered)](const QDBusMessage& reply) {
        if (leftUnanswered(reply)) {
          answered(std::nullopt);
          return;
        }
        answered(saysHostRegistered(reply) ? TrayKind::statusNotifier : TrayKind::xembed);
      },
      timeoutMillis);
}

bool TrayHostWatch::statusNotifierHost() const { return state_->statusNotifierHost; }
bool TrayHostWatch::xembedTray() const { return state_->xembed && state_->xembed->owner != XCB_WINDOW_NONE; }
void TrayHostWatch::setOnChange(std::function<void(bool)> onChange) { state_->onChange = std::move(onChange); }

}  // namespace vorbel
