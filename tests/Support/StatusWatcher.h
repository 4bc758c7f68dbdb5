#pragma once
// A fake StatusNotifierWatcher on a (private) session bus: what a desktop's tray host offers
// tray items. It records the item that registers and counts its NewIcon signals, and reads the
// item's picture and tooltip over the bus, and calls the item as a host does.
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Support/BusPeer.h"

namespace vorbel::testing {

inline constexpr const char* kStatusItemPath = "/StatusNotifierItem";
inline constexpr const char* kStatusItemInterface = "org.kde.StatusNotifierItem";

class StatusWatcher {
 public:
  // What the watcher's introspection describes: all it serves, or everything but the property
  // that says whether a host is registered (which it still answers when asked).
  enum class Description { full, withoutHostProperty };

  // Serves the watcher on the bus at `address`.
  explicit StatusWatcher(const std::string& address, Description description = Description::full)
      : peer_(address) {
    peer_.run([&](sd_bus* bus) {
      EXPECT_GE(sd_bus_match_signal(bus, nullptr, nullptr, kStatusItemPath, kStatusItemInterface, "NewIcon",
                                    &StatusWatcher::newIcon, this),
                0);
    });
    peer_.serve("/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", vtable(description), this,
                "org.kde.StatusNotifierWatcher");
  }

  ~StatusWatcher() { release(); }

  BusPeer& peer() { return peer_; }

  // Whether a tray host is registered (one is, at first); a change is signalled as a watcher does.
  void setHostRegistered(bool registered) {
    host_ = registered;
    emitSignal(peer_, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
               registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", "");
  }

  // Answers nothing until release(), as a watcher that hangs; once this returns, a question
  // already on its way is not answered either.
  void hang() {
    std::lock_guard lock(mutex_);
    if (hung_) return;
    hung_.emplace();
    auto stuck = std::make_shared<std::promise<void>>();
    peer_.post([held = hung_->get_future().share(), stuck](sd_bus*) {
      stuck->set_value();
      held.wait();
    });
    stuck->get_future().wait();
  }
  void release() {
    std::lock_guard lock(mutex_);
    if (!hung_) return;
    hung_->set_value();
    hung_.reset();
  }

  // The bus name the item registered with; empty until one did.
  std::string item() const {
    std::lock_guard lock(mutex_);
    return item_;
  }
  int newIcons() const {
    std::lock_guard lock(mutex_);
    return newIcons_;
  }

  // The pictures the item offers, as (width, height, pixels 0xAARRGGBB row by row). Call on the
  // peer's thread.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  };
  static std::vector<Picture> pictures(sd_bus* bus, const std::string& item) {
    std::vector<Picture> pictures;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (sd_bus_get_property(bus, item.c_str(), kStatusItemPath, kStatusItemInterface, "IconPixmap", &error, &reply,
                            "a(iiay)") < 0) {
      ADD_FAILURE() << "IconPixmap: " << (error.message ? error.message : "?");
      sd_bus_error_free(&error);
      return pictures;
    }
    sd_bus_message_enter_container(reply, 'a', "(iiay)");
    while (sd_bus_message_enter_container(reply, 'r', "iiay") > 0) {
      Picture picture;
      const void* bytes = nullptr;
      std::size_t size = 0;
      sd_bus_message_read(reply, "ii", &picture.width, &picture.height);
      sd_bus_message_read_array(reply, 'y', &bytes, &size);
      const auto* b = static_cast<const unsigned char*>(bytes);  // A, R, G, B
      for (std::size_t i = 0; i + 3 < size; i += 4) {
        picture.pixels.push_back(std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 |
                                 std::uint32_t(b[i + 2]) << 8 | b[i + 3]);
      }
      pictures.push_back(std::move(picture));
      sd_bus_message_exit_container(reply);
    }
    sd_bus_message_unref(reply);
    return pictures;
  }

  // The title and the descriptive text of the item's tooltip. Call on the peer's thread.
  struct ToolTip {
    std::string title;
    std::string description;
  };
  static ToolTip toolTip(sd_bus* bus, const std::string& item) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    ToolTip tip;
    if (sd_bus_get_property(bus, item.c_str(), kStatusItemPath, kStatusItemInterface, "ToolTip", &error, &reply,
                            "(sa(iiay)ss)") >= 0) {
      const char *icon = nullptr, *text = nullptr, *description = nullptr;
      sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss");
      sd_bus_message_read(reply, "s", &icon);
      sd_bus_message_skip(reply, "a(iiay)");
      sd_bus_message_read(reply, "ss", &text, &description);
      tip = {text ? text : "", description ? description : ""};
      sd_bus_message_unref(reply);
    }
    sd_bus_error_free(&error);
    return tip;
  }
  static std::string toolTipTitle(sd_bus* bus, const std::string& item) { return toolTip(bus, item).title; }

  // What a tray host sends for a primary click at (x, y).
  void activate(int x, int y) { callItem("Activate", x, y); }
  // What a tray host sends to have the item show its own menu at (x, y).
  void contextMenu(int x, int y) { callItem("ContextMenu", x, y); }

 private:
  void callItem(const char* method, int x, int y) {
    const std::string name = item();
    peer_.post([name, method, x, y](sd_bus* bus) {
      EXPECT_GE(sd_bus_call_method_async(bus, nullptr, name.c_str(), kStatusItemPath, kStatusItemInterface, method,
                                         nullptr, nullptr, "ii", x, y),
                0);
    });
  }
  static int registerItem(sd_bus_message* call, void* userdata, sd_bus_error*) {
    auto& watcher = *static_cast<StatusWatcher*>(userdata);
    const char* name = nullptr;
    sd_bus_message_read(call, "s", &name);
    std::lock_guard lock(watcher.mutex_);
    // An item may register by object path; its bus name is then the caller's.
    watcher.item_ = name && name[0] != '/' ? name : sd_bus_message_get_sender(call);
    return sd_bus_reply_method_return(call, "");
  }
  static int registerHost(sd_bus_message* call, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(call, "");
  }
  static int hostRegistered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                            sd_bus_error*) {
    return sd_bus_message_append(reply, "b", static_cast<StatusWatcher*>(userdata)->host_.load() ? 1 : 0);
  }
  static int protocolVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                             sd_bus_error*) {
    return sd_bus_message_append(reply, "i", 0);
  }
  static int registeredItems(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                             void* userdata, sd_bus_error*) {
    auto& watcher = *static_cast<StatusWatcher*>(userdata);
    std::lock_guard lock(watcher.mutex_);
    if (watcher.item_.empty()) return sd_bus_message_append(reply, "as", 0);
    return sd_bus_message_append(reply, "as", 1, watcher.item_.c_str());
  }
  static int newIcon(sd_bus_message*, void* userdata, sd_bus_error*) {
    auto& watcher = *static_cast<StatusWatcher*>(userdata);
    std::lock_guard lock(watcher.mutex_);
    ++watcher.newIcons_;
    return 0;
  }
  // One table per set of flags on the host property.
  template <std::uint64_t hostPropertyFlags>
  static const sd_bus_vtable* vtableWith() {
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", registerItem, 0),
        SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", registerHost, 0),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", hostRegistered, 0, hostPropertyFlags),
        SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
        SD_BUS_SIGNAL("StatusNotifierHostUnregistered", "", 0),
        SD_BUS_PROPERTY("ProtocolVersion", "i", protocolVersion, 0, 0),
        SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", registeredItems, 0, 0),
        SD_BUS_VTABLE_END,
    };
    return table;
  }
  static const sd_bus_vtable* vtable(Description description) {
    return description == Description::full ? vtableWith<0>() : vtableWith<SD_BUS_VTABLE_HIDDEN>();
  }

  mutable std::mutex mutex_;
  std::string item_;
  int newIcons_ = 0;
  std::atomic<bool> host_{true};
  std::optional<std::promise<void>> hung_;
  BusPeer peer_;  // last: its thread stops before the state it serves goes
};

}  // namespace vorbel::testing
