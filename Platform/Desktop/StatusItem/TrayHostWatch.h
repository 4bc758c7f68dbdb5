#pragma once
// Whether the desktop has a tray host to show the app's item, followed without ever waiting on
// the desktop, so a watcher that hangs cannot stall the main thread:
// - a StatusNotifierWatcher on the session bus with a host registered: its
//   IsStatusNotifierHostRegistered is asked asynchronously at start, whenever the watcher's
//   name changes owner and on its StatusNotifierHostRegistered and ...Unregistered signals. It
//   counts only when the watcher's introspection describes it, as Qt's tray requires. A watcher
//   that does not answer within `answerMillis` counts as no host until it answers.
// - on X11, an XEmbed system tray: an owner of the screen's _NET_SYSTEM_TRAY_S<n> selection,
//   asked at start, when a tray announces itself (the MANAGER message on the root window) and
//   when the owning window goes.
// Lives on the main thread.
#include "Platform/Desktop/DBus/BusConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace vorbel {

// The two kinds of tray an item can be shown in.
enum class TrayKind { statusNotifier, xembed };

constexpr TrayKind otherTrayKind(TrayKind kind) {
  return kind == TrayKind::statusNotifier ? TrayKind::xembed : TrayKind::statusNotifier;
}

class TrayHostWatch {
 public:
  static constexpr int answerMillis = 5000;

  // A question the watcher leaves unanswered for `answerMillis` is asked again, so a watcher
  // that recovers is seen.
  explicit TrayHostWatch(BusAddress bus = BusAddress::session(), int answerMillis = TrayHostWatch::answerMillis);
  ~TrayHostWatch();
  TrayHostWatch(const TrayHostWatch&) = delete;
  TrayHostWatch& operator=(const TrayHostWatch&) = delete;

  bool available() const { return statusNotifierHost() || xembedTray(); }
  // Whether a host of `kind` is there: an item speaks one kind for good, so only that kind can
  // show it.
  bool availableTo(TrayKind kind) const {
    return kind == TrayKind::statusNotifier ? statusNotifierHost() : xembedTray();
  }
  bool statusNotifierHost() const;
  bool xembedTray() const;
  // Called on the main thread when `available` changes.
  void setOnChange(std::function<void(bool available)> onChange);

 private:
  struct State;
  struct XEmbed;
  std::unique_ptr<State> state_;
};

// Asks, without waiting, which kind of tray an item built now would speak: a StatusNotifierItem
// when a watcher answers that a host is registered (and describes that property), else an
// XEmbed icon. Qt's tray asks the watcher the same once, when a process builds its first item,
// blocking until it answers, and keeps that answer. `answered` gets nothing when the watcher is
// there but did not answer within `timeoutMillis` (one that hangs): asking Qt's tray then would
// stall the main thread. It is called at once when there is no bus, else on the event loop,
// unless `context` went first.
void askTrayKindForANewItem(const BusAddress& bus, int timeoutMillis, QObject* context,
                            std::function<void(std::optional<TrayKind>)> answered);

// The selection an XEmbed system tray of X screen `screen` owns.
std::string systemTraySelection(int screen);

}  // namespace vorbel
