#include "MonitorUI/Theme/ResourceFolder.h"

#include "Platform/Base/Log.h"
#include "Platform/ViewKit/ResourceDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace vorbel {
namespace fs = std::filesystem;

namespace {

fs::path programDirectory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

}  // namespace

std::vector<fs::path> resourceFolderCandidates(const fs::path& programDirectory) {
  return {programDirectory / ".." / "share" / "vorbel", fs::path(VORBEL_BUILD_RESOURCE_PARENT), programDirectory};
}

std::optional<fs::path> findResourceFolder(const std::vector<fs::path>& candidates) {
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    if (!fs::is_directory(candidate, ec)) continue;
    fs::path folder = candidate / kResourceFolderName;
    if (fs::is_directory(folder, ec) && ::access(folder.c_str(), R_OK | X_OK) == 0) return fs::weakly_canonical(folder, ec);
  }
  return std::nullopt;
}

fs::path resourceFolderOrStop(const std::vector<fs::path>& candidates) {
  if (auto found = findResourceFolder(candidates)) return *found;
  std::string message = std::string("unable to find bundle named ") + kResourceFolderName;
  Logger("resources").error("{}", message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

const fs::path& resourceFolder() {
  static const fs::path folder = [] {
    fs::path found = resourceFolderOrStop(resourceFolderCandidates(programDirectory()));
    setResourceDirectory(found.string());
    return found;
  }();
  return folder;
}

}  // namespace vorbel
