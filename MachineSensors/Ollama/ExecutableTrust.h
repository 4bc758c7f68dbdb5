#pragma once
// Linux has no code signatures to check a program against. A program found on the machine is
// trusted to be what it says only when nobody but root and the user could have put it there:
// the file and every folder above it are owned by root or the user and writable by neither
// group nor others. Anything that cannot be checked is not trusted.
#include <cstdint>
#include <filesystem>

namespace vorbel {

// `path` must be absolute; symbolic links in it are resolved first, and the check applies to
// the file and every folder of the resolved path.
bool isTrustedExecutable(const std::filesystem::path& path, std::uint32_t userID);

}  // namespace vorbel
