#pragma once
// The application's app icons for the views: an installed app's icon is looked up once and
// kept; an identifier with no installed app is remembered as such and answered from its
// running process, asked again only when the identifier shows up with another process. The
// tables only grow: their size is bounded by the identifiers seen. Main thread only.
#include <set>
#include <unordered_map>
#include <utility>

#include "MonitorUI/Controls/AppIconProviding.h"
#include "Platform/Desktop/AppIcons/AppIconWorkspace.h"

namespace vorbel {

class AppIconCache final : public AppIconProviding {
 public:
  // The workspace must outlive the cache.
  explicit AppIconCache(AppIconWorkspace& workspace) : workspace_(workspace) {}

  AppIcon icon(const std::optional<std::string>& bundleID, std::int32_t pid) override;

 private:
  static AppIcon shared(QImage image);

  AppIconWorkspace& workspace_;
  std::unordered_map<std::string, AppIcon> installed_;
  std::set<std::string> notInstalled_;
  std::unordered_map<std::string, std::pair<std::int32_t, AppIcon>> running_;
};

}  // namespace vorbel
