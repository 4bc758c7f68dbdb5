#pragma once
// Small, careful file-system steps: opens that can refuse symbolic links, bounded reads of
// small files, folder chains with a mode, and replacing one file by another with a rename.
// Failures come back as std::error_code (errno values in the system category).
#include "Platform/Base/FileDescriptor.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vorbel {

// Whether a symbolic link as the last path component is followed or refused (ELOOP).
enum class SymlinkPolicy { follow, refuse };

// Opens a file read-only (O_CLOEXEC). Never blocks on a FIFO.
FileDescriptor openFileForReading(const std::filesystem::path& path, SymlinkPolicy links,
                                  std::error_code& error);

// Opens a folder (O_DIRECTORY | O_CLOEXEC), e.g. to fsync it or to anchor *at() calls.
// A path that is not a folder fails with ENOTDIR, and so does a refused symbolic link.
FileDescriptor openFolder(const std::filesystem::path& path, SymlinkPolicy links,
                          std::error_code& error);

// Reads a whole regular file of at most `maxBytes` bytes. A larger file fails with EFBIG,
// a folder with EISDIR, any other non-regular file (FIFO, device) with EINVAL.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t maxBytes,
                                         SymlinkPolicy links, std::error_code& error);

// Creates `path` and any missing parent folders with `mode` (umask applies). Existing
// folders are kept as they are; an existing non-folder in the chain fails with ENOTDIR.
std::error_code createFolders(const std::filesystem::path& path, mode_t mode);

// Takes group and others' permissions off `folder` and off the regular files directly in it
// (0755 becomes 0700, 0644 becomes 0600): data kept there from before it was made private.
// Symbolic links, other entries and what belongs to another user stay as they are. The answer
// is the folder's own failure; a file that could not be changed is left as it is.
std::error_code keepToOwner(const std::filesystem::path& folder);

// Renames `from` to `to`, atomically replacing whatever `to` was (an older copy set aside
// earlier, say), then syncs the folder so the rename survives a crash.
std::error_code renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Before a new copy takes the name `copy`: moves the copies kept there before one place down
// (`copy` to "<copy>.1", and so on), so the newest `olderKept` of them stay and only older ones
// go. A folder in the way is left where it is.
void makeRoomForCopy(const std::filesystem::path& copy, int olderKept = 4);

// Sets a damaged file aside: renames `from` to `aside`, as `renameReplacing` does, after making
// room there (`makeRoomForCopy`), so the copies set aside before it stay.
std::error_code setAside(const std::filesystem::path& from, const std::filesystem::path& aside,
                         int olderKept = 4);

// Whether `name` is `stem` followed by the six letters or digits mkostemp(3) puts in place of
// "XXXXXX": the name of a temporary file made from the pattern `stem` + "XXXXXX".
bool isUniqueNameFrom(std::string_view name, std::string_view stem);

// Removes the temporary files that interrupted saves (a kill between creating and renaming one)
// left in `folder`: this user's regular files whose names `isTemporary` accepts, unchanged for
// `idle`, so that a save running right now keeps its own. Answers how many.
std::size_t removeStaleTemporaries(const std::filesystem::path& folder,
                                   const std::function<bool(const std::string& name)>& isTemporary,
                                   std::chrono::seconds idle = std::chrono::minutes(1));

// Flushes a folder's entries (after a create or rename in it) to disk.
std::error_code syncFolder(const std::filesystem::path& folder);

// The kernel marks the target of a process's executable or mapping link whose file was replaced
// or removed since it was opened: "/usr/bin/foo (deleted)". Without the mark the path names the
// file now there (after a package upgrade, the new program).
std::string_view withoutDeletedMark(std::string_view linkTarget);

}  // namespace vorbel
