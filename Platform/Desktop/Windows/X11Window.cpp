/*
 * Writes window properties straight to the X server and, for a visible window where a manager must
 * act, sends it the matching request. Each public function returns early without an X11
 * connection; those that write end with a flush. The functions that call winId() directly make the
 * native window when it is missing, while the two dealing in pixels go through nativeWindow() and
 * leave an unmade one alone. Properties that may hold more than is set here, the states and the
 * size hints, are read first and written back merged.
 */
#include "Platform/Desktop/Windows/X11Window.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vorbel {

namespace {

// Asks the window manager to change a property of a mapped window (EWMH client message).
void askWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                      const std::array<std::uint32_t, 5>& data) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  // Format 32 means five 32-bit words of data. The whole message is 32 bytes, the fixed size
  // xcb_send_event reads.
  message.format = 32;
  message.window = window;
  message.type = type;
  for (std::size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
  // Sent to the root window with both substructure masks, as EWMH asks: the window manager listens
  // there, and the window itself would not act on it.
  xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
}

// Returns an empty list when the property is unset, has another type or cannot be read. The length
// asked for counts 32-bit words, so at most 1024 atoms come back.
std::vector<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  std::vector<xcb_atom_t> atoms;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The value length is in bytes: 12 bytes are three atoms.
    atoms.assign(values, values + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  }
  // Also reached with a null reply, which free() accepts.
  std::free(reply);
  return atoms;
}

// The EWMH source indication: 1 marks a request from a normal application, 2 one from a pager or
// the like.
constexpr std::uint32_t fromAnApplication = 1;

// ICCCM WM_SIZE_HINTS: 18 words, the flags first.
namespace SizeHints {
constexpr std::size_t words = 18;
// Positions in 32-bit words, not bytes.
constexpr std::size_t flags = 0, minWidth = 5, minHeight = 6, baseWidth = 15, baseHeight = 16;
// PMinSize (1 << 4) and PBaseSize (1 << 8): a size in the hints counts only when its flag is set.
constexpr std::uint32_t minSizeFlag = 16, baseSizeFlag = 256;
}  // namespace SizeHints

// winId() makes the native window as a side effect, so the attribute is tested first and a mere
// question leaves the widget as it was.
xcb_window_t nativeWindow(QWidget& window) {
  if (!window.testAttribute(Qt::WA_WState_Created)) return XCB_WINDOW_NONE;
  return static_cast<xcb_window_t>(window.winId());
}

}  // namespace

void showOnAllDesktops(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const xcb_atom_t desktop = x11Atom(connection, "_NET_WM_DESKTOP");
  if (desktop == XCB_ATOM_NONE) return;
  constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
  // The new desktop comes first, then the source; the remaining words stay zero.
  if (window.isVisible()) askWindowManager(connection, id, desktop, {allDesktops, fromAnApplication, 0, 0, 0});
  // xcb only queues requests. Without the flush they could wait until something else sends the
  // buffer.
  xcb_flush(connection);
}

void skipTaskbarAndPager(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const xcb_atom_t state = x11Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = x11Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  const xcb_atom_t skipPager = x11Atom(connection, "_NET_WM_STATE_SKIP_PAGER");
  if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // Qt adds its own states (below, above...) to what the property holds when it maps the window.
  std::vector<xcb_atom_t> states = atomList(connection, id, state);
  for (const xcb_atom_t skip : {skipTaskbar, skipPager}) {
    // A state already listed is not added twice, so calling this again leaves the list as it was.
    if (std::find(states.begin(), states.end(), skip) == states.end()) states.push_back(skip);
  }
  // Replaces the property with the merged list; writing the two states alone would drop the
  // others.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::uint32_t(states.size()), states.data());
  constexpr std::uint32_t add = 1;
  // One _NET_WM_STATE message carries an action and up to two states, so both go in a single
  // request, with the source after them.
  if (window.isVisible()) askWindowManager(connection, id, state, {add, skipTaskbar, skipPager, fromAnApplication, 0});
  xcb_flush(connection);
}

namespace {

// Leaves the flush to the caller, which may have more to queue. Without the atom nothing is
// written.
void setCardinal(xcb_connection_t* connection, xcb_window_t window, const char* name, std::uint32_t value) {
  const xcb_atom_t property = x11Atom(connection, name);
  if (property == XCB_ATOM_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

}  // namespace

void refuseCompositorShadow(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  setCardinal(connection, static_cast<xcb_window_t>(window.winId()), "_COMPTON_SHADOW", 0);
  xcb_flush(connection);
}

void markAsDrawnShadow(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  setCardinal(connection, id, "_COMPTON_SHADOW", 0);
  const xcb_atom_t type = x11Atom(connection, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t dnd = x11Atom(connection, "_NET_WM_WINDOW_TYPE_DND");
  // The type is replaced only when both atoms are known; the shadow property above is queued
  // either way.
  if (type != XCB_ATOM_NONE && dnd != XCB_ATOM_NONE) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &dnd);
  }
  xcb_flush(connection);
}

std::optional<QSize> windowPixels(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  const xcb_window_t id = nativeWindow(window);
  if (!connection || id == XCB_WINDOW_NONE) return std::nullopt;
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  // No reply comes when the server no longer has the window.
  if (!geometry) return std::nullopt;
  return QSize(geometry->width, geometry->height);
}

void askForMinimumPixels(QWidget& window, QSize pixels) {
  xcb_connection_t* connection = x11Connection();
  const xcb_window_t id = nativeWindow(window);
  // An empty size has a zero or negative side, and a negative one would turn into a huge unsigned
  // number below.
  if (!connection || id == XCB_WINDOW_NONE || pixels.isEmpty()) return;
  const xcb_atom_t property = XCB_ATOM_WM_NORMAL_HINTS;
  std::array<std::uint32_t, SizeHints::words> hints{};
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, id, property, XCB_ATOM_WM_SIZE_HINTS, 0, SizeHints::words),
                             nullptr),
      &std::free);
  if (reply && reply->format == 32) {
    // The byte length divided by 4 gives the words. An older property of 15 words fills indices 0
    // to 14 and leaves the base size at zero; a longer one is cut at 18, so the copy stays within
    // the array.
    const auto count = std::min<std::size_t>(SizeHints::words, std::size_t(xcb_get_property_value_length(reply.get())) / 4);
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    std::copy(values, values + count, hints.begin());
  }
  const auto width = std::uint32_t(pixels.width()), height = std::uint32_t(pixels.height());
  const std::uint32_t flags = SizeHints::minSizeFlag | SizeHints::baseSizeFlag;
  // The flags are compared too, since equal sizes without them ask for nothing. Returning here
  // spares those watching the property a change notice for the same values.
  if ((hints[SizeHints::flags] & flags) == flags && hints[SizeHints::minWidth] == width &&
      hints[SizeHints::minHeight] == height && hints[SizeHints::baseWidth] == width &&
      hints[SizeHints::baseHeight] == height) {
    return;
  }
  // Or-ed in, so flags for the other hints, such as a maximum size or resize steps, stay set along
  // with their words.
  hints[SizeHints::flags] |= flags;
  hints[SizeHints::minWidth] = hints[SizeHints::baseWidth] = width;
  hints[SizeHints::minHeight] = hints[SizeHints::baseHeight] = height;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_WM_SIZE_HINTS, 32,
                      std::uint32_t(hints.size()), hints.data());
  xcb_flush(connection);
}

}  // namespace vorbel
