#pragma once
// One user notification to post: the identifier it is shown under (a later post under the same
// identifier takes its place), its texts, the click payload that stays in this process, and
// whether it plays the desktop's message sound.
#include <map>
#include <string>

namespace vorbel {

struct Alert;

struct OutgoingNotification {
  // The click payload's keys: the machine an alert is about, the recorded request a slowdown
  // notice points at, the monitor's own window that the notice of a desktop without a tray
  // tells of.
  static constexpr const char* machineKey = "machine";
  static constexpr const char* recordedRequestKey = "recordedRequest";
  static constexpr const char* monitorWindowKey = "monitorWindow";

  std::string identifier;
  std::string title;
  std::string body;  // plain text, never markup
  std::map<std::string, std::string> userInfo;
  bool plays = true;

  // An alert's notification: its identifier and texts, its machine as the payload, with sound.
  static OutgoingNotification of(const Alert& alert);

  bool operator==(const OutgoingNotification&) const = default;
};

}  // namespace vorbel
