#pragma once
// The application's information dictionary: "Info.json" in the program's data folder, with the
// version, the build, the update feed and the analytics project token and host. Each is a
// setting a build fills in; a missing or unreadable file is an empty dictionary.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/Json.h"

namespace vorbel {

class InfoDictionary {
 public:
  static constexpr std::string_view fileName = "Info.json";
  static constexpr std::string_view versionKey = "CFBundleShortVersionString";
  static constexpr std::string_view buildKey = "CFBundleVersion";
  static constexpr std::string_view updateFeedKey = "UpdateFeedURL";
  static constexpr std::string_view analyticsTokenKey = "AnalyticsProjectToken";
  static constexpr std::string_view analyticsHostKey = "AnalyticsHost";
  static constexpr std::size_t maxBytes = 64 * 1024;

  InfoDictionary() = default;
  explicit InfoDictionary(nlohmann::json values) : values_(std::move(values)) {}
  // The file in `folder`; empty when it is missing, too long or not a JSON object.
  static InfoDictionary read(const std::filesystem::path& folder);
  // In the running program's data folder (share/vorbel beside its bin folder).
  static InfoDictionary installed();

  // The value under `key` when it is text.
  std::optional<std::string> text(std::string_view key) const;

 private:
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace vorbel
