/*
 * Reads the kernel's link to the running executable and joins path parts, without checking that
 * the result exists.
 */
#include "Platform/Base/ProgramFolders.h"

#include <system_error>

namespace vorbel {

std::filesystem::path runningProgramFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

std::filesystem::path programDataFolder(const std::filesystem::path& programFolder) {
  return programFolder / ".." / "share" / "vorbel";
}

}  // namespace vorbel
