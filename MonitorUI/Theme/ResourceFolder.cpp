/*
 * Finds the resource folder under one of several candidate directories and keeps the answer for
 * the process. On first use resourceFolder builds the candidates from the program's folder,
 * searches them in order, ends the process if none fits, and otherwise registers the path with the
 * view kit.
 */
#include "MonitorUI/Theme/ResourceFolder.h"

#include "Platform/Base/Log.h"
#include "Platform/Base/ProgramFolders.h"
#include "Platform/ViewKit/ResourceDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace vorbel {
namespace fs = std::filesystem;

std::vector<fs::path> resourceFolderCandidates(const fs::path& programDirectory) {
  return {programDataFolder(programDirectory), programDirectory};
}

std::optional<fs::path> findResourceFolder(const std::vector<fs::path>& candidates) {
  for (const fs::path& candidate : candidates) {
    std::error_code ec;
    // The error_code overload turns a failed lookup into a skipped candidate instead of an
    // exception.
    if (!fs::is_directory(candidate, ec)) continue;
    fs::path folder = candidate / kResourceFolderName;
    if (fs::is_directory(folder, ec) && ::access(folder.c_str(), R_OK | X_OK) == 0) return fs::weakly_canonical(folder, ec);
  }
  return std::nullopt;
}

fs::path resourceFolderOrStop(const std::vector<fs::path>& candidates) {
  if (auto found = findResourceFolder(candidates)) return *found;
  std::string message = std::string("the resource folder ") + kResourceFolderName + " is missing; looked in:";
  for (const fs::path& candidate : candidates) message += " " + candidate.string();
  message += ". The installation is incomplete: install Vorbel again.";
  Logger("resources").error("{}", message);
  std::fprintf(stderr, "%s\n", message.c_str());
  // _Exit need not flush stdio, so open output streams are flushed here first.
  std::fflush(nullptr);
  // Any thread may be the first to ask, so the process ends without running the destructors of
  // objects other threads may still be using.
  std::_Exit(1);
}

const fs::path& resourceFolder() {
  // A static local is initialised once; threads that ask meanwhile wait until the directory is
  // registered.
  static const fs::path folder = [] {
    fs::path found = resourceFolderOrStop(resourceFolderCandidates(runningProgramFolder()));
    setResourceDirectory(found.string());
    return found;
  }();
  return folder;
}

}  // namespace vorbel
