/*
 * Answers icon requests from tables before asking the workspace, trying the installed app first
 * and the running process second. A null icon is kept like a real one, so a failed lookup is not
 * repeated for the same key.
 */
#include "Vorbel/Services/AppIconCache.h"

namespace vorbel {

AppIcon AppIconCache::shared(QImage image) {
  if (image.isNull()) return nullptr;
  return std::make_shared<const QImage>(std::move(image));
}

AppIcon AppIconCache::icon(const std::optional<std::string>& bundleID, std::int32_t pid) {
  if (!bundleID) return nullptr;
  const std::string& id = *bundleID;
  if (auto found = installed_.find(id); found != installed_.end()) return found->second;
  if (!notInstalled_.contains(id)) {
    if (auto entry = workspace_.installedApp(id)) {
      AppIcon icon = shared(workspace_.iconForApp(*entry));
      installed_.emplace(id, icon);
      return icon;
    }
    notInstalled_.insert(id);
  }
  // With process 40 stored, a request for process 52 looks up again and replaces the entry.
  if (auto seen = running_.find(id); seen != running_.end() && seen->second.first == pid) {
    return seen->second.second;
  }
  AppIcon icon = shared(workspace_.iconForProcess(pid));
  running_[id] = {pid, icon};
  return icon;
}

}  // namespace vorbel
