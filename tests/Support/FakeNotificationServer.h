/*
 * Two sd-bus callbacks, tied together by the vtable at the end, work on one
 * NotificationServerState that reaches them as the userdata pointer. A Notify call is unpacked in
 * signature order, its hints by a helper that turns each variant into text, and the result is
 * appended to the state before the answer is chosen. The test sets capabilities and refusal in
 * that same state and reads the recorded calls from it, so the state must outlive the serving.
 */
#pragma once
// A fake org.freedesktop.Notifications server for a private session bus: it records what it
// is asked to show, answers its capabilities and hands out ids; a test serves it on a BusPeer
// (serve(kNotificationsPath, kNotificationsInterface, notificationServerVTable, &state,
// "org.freedesktop.Notifications")) and emits the server's signals through the same peer.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Support/BusPeer.h"

namespace vorbel::testing {

inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationsInterface = "org.freedesktop.Notifications";

// What the fake server was asked to show. Hints are kept as text ("b:1", "s:name").
struct Shown {
  std::string app;
  std::uint32_t replaces = 0;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::map<std::string, std::string> hints;
};

struct NotificationServerState {
  std::vector<std::string> capabilities{"actions", "body", "body-markup"};
  std::vector<Shown> shown;
  // Used only for calls that replace nothing: the first gets 7, the next 8.
  std::uint32_t nextId = 7;
  const char* refusal = nullptr;  // an error name to answer Notify with
};

inline int getCapabilities(sd_bus_message* call, void* userdata, sd_bus_error*) {
  const auto& state = *static_cast<NotificationServerState*>(userdata);
  std::vector<char*> list;
  for (const std::string& c : state.capabilities) list.push_back(const_cast<char*>(c.c_str()));
  // The strv call finds the end of the list by this null; the pointers before it borrow the
  // state's strings.
  list.push_back(nullptr);
  return testing::replyWith(call, [&](sd_bus_message* reply) { return sd_bus_message_append_strv(reply, list.data()); });
}

inline int readHints(sd_bus_message* call, std::map<std::string, std::string>& hints) {
  int result = sd_bus_message_enter_container(call, 'a', "{sv}");
  // Entering gives 1 for an entry, 0 at the end of the array and a negative error, so only an
  // error leaves the loop below zero.
  while (result >= 0 && (result = sd_bus_message_enter_container(call, 'e', "sv")) > 0) {
    const char* key = nullptr;
    const char* contents = nullptr;
    char type = 0;
    sd_bus_message_read(call, "s", &key);
    // The variant can only be entered with its own signature, so that is peeked first.
    sd_bus_message_peek_type(call, &type, &contents);
    sd_bus_message_enter_container(call, 'v', contents);
    if (contents[0] == 's') {
      const char* text = nullptr;
      sd_bus_message_read(call, "s", &text);
      hints[key] = std::string("s:") + text;
    } else if (contents[0] == 'b') {
      int flag = 0;
      sd_bus_message_read(call, "b", &flag);
      hints[key] = "b:" + std::to_string(flag);
    } else {
      // An unread value must still be skipped, or the variant could not be exited.
      sd_bus_message_skip(call, contents);
      hints[key] = "?";
    }
    sd_bus_message_exit_container(call);
    result = sd_bus_message_exit_container(call);
  }
  return result < 0 ? result : sd_bus_message_exit_container(call);
}

inline int notify(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  auto& state = *static_cast<NotificationServerState*>(userdata);
  Shown shown;
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  char** actions = nullptr;
  std::int32_t timeout = 0;
  // The reads must follow the order of "susssasa{sv}i", as each one moves the message's read
  // position.
  if (sd_bus_message_read(call, "susss", &app, &shown.replaces, &icon, &summary, &body) < 0 ||
      sd_bus_message_read_strv(call, &actions) < 0 || readHints(call, shown.hints) < 0 ||
      sd_bus_message_read(call, "i", &timeout) < 0) {
    return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "bad Notify");
  }
  shown.app = app;
  shown.summary = summary;
  shown.body = body;
  // Reading a strv allocates the array and each string, so both are freed once copied.
  for (char** a = actions; a && *a; ++a) {
    shown.actions.push_back(*a);
    free(*a);
  }
  free(actions);
  // Recorded before the refusal check, so refused calls show up in the list too.
  state.shown.push_back(shown);
  if (state.refusal) return sd_bus_error_set(error, state.refusal, "too many notifications");
  // A call replacing 7 is answered with 7 and leaves nextId alone.
  const std::uint32_t id = shown.replaces != 0 ? shown.replaces : state.nextId++;
  return sd_bus_reply_method_return(call, "u", id);
}

inline const sd_bus_vtable notificationServerVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetCapabilities", "", "as", getCapabilities, 0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", notify, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace vorbel::testing
