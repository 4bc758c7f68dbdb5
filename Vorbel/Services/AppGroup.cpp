/*
 * Decides whether the widget feed has a shared folder and gives the store on it. The entitlements
 * file is read first, and the verdict goes to the store class together with a callback that
 * supplies the folder. One flag separates the two kinds of caller: only the creating one makes the
 * folder and logs why there is none.
 */
#include "Vorbel/Services/AppGroup.h"

#include "Platform/Base/Log.h"
#include "Platform/Base/ProgramFolders.h"
#include "Platform/Base/SafeFiles.h"

#include <fstream>
#include <sstream>

namespace vorbel {
namespace {

const Logger& log() {
  static const Logger logger("widget-feed");
  return logger;
}

}  // namespace

std::filesystem::path entitlementsFile(const std::filesystem::path& programFolder) {
  return programDataFolder(programFolder) / "vorbel.entitlements.json";
}

std::optional<SharedSnapshotStore> appGroupStore(const std::filesystem::path& programFolder, bool create) {
  const std::filesystem::path entitlements = entitlementsFile(programFolder);
  std::ifstream in(entitlements);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // A file that is missing or cannot be opened counts as not entitled.
  const bool entitled = in && SharedSnapshotStore::isEntitled(text.str());
  // The app, which makes the container, says why the widget feed is off.
  if (!entitled && create) log().info("No app group entitlement in {}: widget feed off", entitlements.string());
  return SharedSnapshotStore::groupContainer(entitled, [create](std::string_view groupID) -> std::optional<std::filesystem::path> {
    std::optional<std::filesystem::path> folder = SharedSnapshotStore::containerFolder(groupID);
    if (!folder) {
      if (create) log().error("No home folder for the app group: widget feed off");
      return std::nullopt;
    }
    // A caller that does not create gets the path whether or not the folder exists yet.
    if (!create) return folder;
    if (const std::error_code error = createFolders(*folder, 0700)) {
      log().error("The app group folder {} could not be made ({}): widget feed off", folder->string(), error.message());
      return std::nullopt;
    }
    return folder;
  });
}

}  // namespace vorbel
