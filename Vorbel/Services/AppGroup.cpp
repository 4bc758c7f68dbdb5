#include "Vorbel/Services/AppGroup.h"

#include "Platform/Base/ProgramFolders.h"
#include "Platform/Base/SafeFiles.h"

#include <fstream>
#include <sstream>

namespace vorbel {

std::filesystem::path entitlementsFile(const std::filesystem::path& programFolder) {
  return programDataFolder(programFolder) / "vorbel.entitlements.json";
}

std::optional<SharedSnapshotStore> appGroupStore(const std::filesystem::path& programFolder, bool create) {
  std::ifstream in(entitlementsFile(programFolder));
  std::ostringstream text;
  if (in) text << in.rdbuf();
  const bool entitled = in && SharedSnapshotStore::isEntitled(text.str());
  return SharedSnapshotStore::groupContainer(entitled, [create](std::string_view groupID) -> std::optional<std::filesystem::path> {
    std::optional<std::filesystem::path> folder = SharedSnapshotStore::containerFolder(groupID);
    if (folder && create && createFolders(*folder, 0700)) return std::nullopt;
    return folder;
  });
}

}  // namespace vorbel
