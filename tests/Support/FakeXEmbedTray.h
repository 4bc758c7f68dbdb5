#pragma once
// A system tray as XEmbed trays announce themselves, on a connection of its own to the X server:
// a window owns the screen's tray selection and the root window hears a MANAGER message. Given
// a slot height, it also docks the icons that ask: each in a slot of that height, and of the
// given width or, without one, as GTK's trays do, as wide as the icon's size hints ask (their
// minimum size, else their base size), sized again when the icon changes its hints. It handles
// what it hears only in serve().
#include <QImage>
#include <QSize>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Desktop/StatusItem/TrayHostWatch.h"

namespace vorbel::testing {

class FakeXEmbedTray {
 public:
  explicit FakeXEmbedTray(int slotHeight = 0, std::optional<int> slotWidth = std::nullopt)
      : connection_(xcb_connect(nullptr, nullptr)), slotHeight_(slotHeight), slotWidth_(slotWidth) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    window_ = xcb_generate_id(connection_);
    if (slotHeight_ > 0) {
      xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, std::uint16_t(slotHeight_), 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
      xcb_map_window(connection_, window_);
    } else {
      xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                        XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    const xcb_atom_t selection = atom(systemTraySelection(0));
    xcb_set_selection_owner(connection_, window_, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root_;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window_;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    settle();
  }
  ~FakeXEmbedTray() { xcb_disconnect(connection_); }
  FakeXEmbedTray(const FakeXEmbedTray&) = delete;
  FakeXEmbedTray& operator=(const FakeXEmbedTray&) = delete;

  // The tray ends: its window goes, and the selection with it.
  void end() {
    xcb_destroy_window(connection_, window_);
    settle();
  }

  // Docks the icon that asked and sizes its slot again when it changed its size hints.
  void serve() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        constexpr std::uint32_t requestDock = 0;
        if (message->type == atom("_NET_SYSTEM_TRAY_OPCODE") && message->data.data32[1] == requestDock) {
          dock(message->data.data32[2]);
        }
      } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window == icon_ && change->atom == XCB_ATOM_WM_NORMAL_HINTS) fitSlot();
      }
    }
  }

  // The tray gives the docked icon's slot another size, as a panel does when it is resized.
  void resizeSlot(QSize pixels) {
    slotWidth_ = pixels.width();
    slotHeight_ = pixels.height();
    fitSlot();
  }

  // The docked icon's size on the display; none before an icon docked.
  std::optional<QSize> iconSize() {
    if (icon_ == XCB_WINDOW_NONE) return std::nullopt;
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, icon_), nullptr), &std::free);
    if (!geometry) return std::nullopt;
    return QSize(geometry->width, geometry->height);
  }

  // What the docked icon shows, pixel for pixel, opaque; null before an icon docked.
  QImage iconPixels() {
    const std::optional<QSize> size = iconSize();
    if (!size) return {};
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, icon_, 0, 0, std::uint16_t(size->width()),
                                          std::uint16_t(size->height()), ~0u),
                            nullptr),
        &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < size->width() * size->height() * 4) return {};
    const QImage shown(xcb_get_image_data(reply.get()), size->width(), size->height(), size->width() * 4,
                       QImage::Format_RGB32);
    return shown.copy();
  }

 private:
  void dock(xcb_window_t icon) {
    icon_ = icon;
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, icon_, XCB_CW_EVENT_MASK, &events);
    xcb_reparent_window(connection_, icon_, window_, 0, 0);
    fitSlot();
    xcb_client_message_event_t embedded{};
    embedded.response_type = XCB_CLIENT_MESSAGE;
    embedded.format = 32;
    embedded.window = icon_;
    embedded.type = atom("_XEMBED");
    constexpr std::uint32_t embeddedNotify = 0;
    embedded.data.data32[0] = XCB_CURRENT_TIME;
    embedded.data.data32[1] = embeddedNotify;
    embedded.data.data32[3] = window_;
    xcb_send_event(connection_, 0, icon_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&embedded));
    xcb_map_window(connection_, icon_);
    settle();
  }

  // The slot's width from the icon's size hints (ICCCM WM_SIZE_HINTS, flags first) unless fixed.
  void fitSlot() {
    constexpr std::uint32_t minSizeFlag = 16, baseSizeFlag = 256;
    std::array<std::uint32_t, 18> hints{};
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, icon_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                               nullptr),
        &std::free);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= int(sizeof hints)) {
      std::memcpy(hints.data(), xcb_get_property_value(reply.get()), sizeof hints);
    }
    std::uint32_t width = 1;
    if (slotWidth_) {
      width = std::uint32_t(*slotWidth_);
    } else if (hints[0] & minSizeFlag) {
      width = std::max<std::uint32_t>(hints[5], 1);
    } else if (hints[0] & baseSizeFlag) {
      width = std::max<std::uint32_t>(hints[15], 1);
    }
    const std::uint32_t size[] = {width, std::uint32_t(slotHeight_)};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_configure_window(connection_, icon_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    settle();
  }

  // A round trip: the server has done what was sent before another client asks it anything.
  void settle() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }
  xcb_atom_t atom(const std::string& name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  }

  xcb_connection_t* connection_;
  int slotHeight_;
  std::optional<int> slotWidth_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_window_t icon_ = XCB_WINDOW_NONE;
};

}  // namespace vorbel::testing
