#include "Platform/Desktop/Windows/CompositorWatch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "Platform/Desktop/Windows/Compositor.h"
#include "Platform/Desktop/Windows/X11Selections.h"

namespace vorbel {
namespace {

// XFixes' SelectionNotify event as the X protocol lays it out: the extension's header is not
// among the build's dependencies, though Qt links the extension and subscribes to it.
struct XFixesSelectionNotify {
  std::uint8_t responseType;
  std::uint8_t subtype;
  std::uint16_t sequence;
  std::uint32_t window;
  std::uint32_t owner;
  std::uint32_t selection;
  std::uint32_t timestamp;
  std::uint32_t selectionTimestamp;
};
static_assert(sizeof(XFixesSelectionNotify) == 24);
constexpr std::uint8_t kSentEventBit = 0x80;

// The number of XFixes' SelectionNotify event (its first) on `connection`; none without XFixes.
std::optional<std::uint8_t> selectionNotifyEvent(xcb_connection_t* connection) {
  static constexpr char name[] = "XFIXES";
  const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
      xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr), &std::free);
  if (!reply || !reply->present) return std::nullopt;
  return reply->first_event;
}

}  // namespace

class CompositorWatch::Filter final : public QAbstractNativeEventFilter {
 public:
  Filter(std::function<void()> changed, std::uint8_t selectionNotify, xcb_atom_t compositor)
      : changed_(std::move(changed)), selectionNotify_(selectionNotify), compositor_(compositor) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const XFixesSelectionNotify*>(message);
    if ((event->responseType & ~kSentEventBit) != selectionNotify_ || event->selection != compositor_) return false;
    if (!pending_) {
      pending_ = true;
      QTimer::singleShot(0, &context_, [this] {
        pending_ = false;
        changed_();
      });
    }
    return false;  // Qt follows it too
  }

 private:
  std::function<void()> changed_;
  std::uint8_t selectionNotify_;
  xcb_atom_t compositor_;
  bool pending_ = false;
  QObject context_;  // what was posted goes with the watch
};

CompositorWatch::CompositorWatch(std::function<void()> changed) {
  xcb_connection_t* connection = x11Connection();
  if (!connection || !QCoreApplication::instance()) return;
  const std::optional<std::uint8_t> selectionNotify = selectionNotifyEvent(connection);
  if (!selectionNotify) return;
  filter_ = std::make_unique<Filter>(std::move(changed), *selectionNotify,
                                     x11Atom(connection, compositorSelection(displayScreen())));
  QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

CompositorWatch::~CompositorWatch() {
  if (filter_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

}  // namespace vorbel
