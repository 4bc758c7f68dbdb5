/*
 * Wraps POSIX file calls and turns their failures into error codes, taken from errno before
 * another call can overwrite it. Opens go through openWithFlags. Replacing a file runs in a set
 * order: setAside moves older copies down with makeRoomForCopy, then renameReplacing renames the
 * file and syncs the folder. The clean-up work is best effort: keepToOwner and
 * removeStaleTemporaries pass over files they cannot change and go on with the next.
 */
#include "Platform/Base/SafeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace vorbel {
namespace {

std::error_code lastError() { return {errno, std::system_category()}; }

int linkFlag(SymlinkPolicy links) { return links == SymlinkPolicy::refuse ? O_NOFOLLOW : 0; }

FileDescriptor openWithFlags(const std::filesystem::path& path, int flags, std::error_code& error) {
  int fd;
  // A signal can interrupt open before it finishes, which is no real failure, so the call is
  // repeated. O_CLOEXEC keeps programs started later from inheriting the descriptor.
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  error = fd < 0 ? lastError() : std::error_code();
  return FileDescriptor(fd);
}

// Reads until end of file, refusing to hold more than `maxBytes`.
std::optional<std::string> readAll(int fd, std::size_t maxBytes, std::error_code& error) {
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = lastError();
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before appending, so the content never grows past the limit; a file of exactly
    // maxBytes bytes still passes, as the read after it returns 0.
    if (content.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = std::make_error_code(std::errc::file_too_large);
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  error.clear();
  return content;
}

}  // namespace

FileDescriptor openFileForReading(const std::filesystem::path& path, SymlinkPolicy links,
                                  std::error_code& error) {
  // O_NONBLOCK keeps a FIFO planted at the path from hanging us; regular files ignore it.
  return openWithFlags(path, O_RDONLY | O_NONBLOCK | linkFlag(links), error);
}

FileDescriptor openFolder(const std::filesystem::path& path, SymlinkPolicy links,
                          std::error_code& error) {
  return openWithFlags(path, O_RDONLY | O_DIRECTORY | linkFlag(links), error);
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t maxBytes,
                                         SymlinkPolicy links, std::error_code& error) {
  FileDescriptor fd = openFileForReading(path, links, error);
  if (!fd) return std::nullopt;
  // Asks about the open descriptor, not the path, so the type and size checked belong to the very
  // file that is read, even if the path is renamed meanwhile.
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    error = lastError();
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    error = std::make_error_code(std::errc::file_too_large);
    return std::nullopt;
  }
  // A file can grow after fstat, so readAll counts the bytes again; the size check above only
  // spares needless reading.
  return readAll(fd.get(), maxBytes, error);
}

std::error_code createFolders(const std::filesystem::path& path, mode_t mode) {
  std::filesystem::path prefix;
  for (const auto& part : path) {
    prefix /= part;
    // The root needs no creating, and a trailing slash gives an empty last part: "/a/b/" creates
    // only /a and /a/b.
    if (part.empty() || part == prefix.root_path()) continue;
    if (::mkdir(prefix.c_str(), mode) == 0) continue;
    // EEXIST says only that something has the name. stat follows links, so a link to a folder
    // counts as a folder.
    if (errno != EEXIST) return lastError();
    struct stat info {};
    if (::stat(prefix.c_str(), &info) != 0) return lastError();
    if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

namespace {

// Clears the group and other bits of the entry `name` of the open folder `folder` ("." for
// the folder itself) when it is ours and of the kind wanted; never follows a symbolic link.
std::error_code keepEntryToOwner(int folder, const char* name, bool wantFolder) {
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return lastError();
  const bool kind = wantFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
  if (!kind || info.st_uid != ::getuid() || (info.st_mode & 077) == 0) return {};
  // 07700 keeps the owner's bits and the setuid, setgid and sticky bits: 02755 becomes 02700.
  if (::fchmodat(folder, name, info.st_mode & 07700, 0) != 0) return lastError();
  return {};
}

}  // namespace

std::error_code keepToOwner(const std::filesystem::path& folder) {
  std::error_code error;
  const FileDescriptor fd = openFolder(folder, SymlinkPolicy::refuse, error);
  if (!fd) return error;
  if (std::error_code own = keepEntryToOwner(fd.get(), ".", true)) return own;
  std::error_code listing;
  for (std::filesystem::directory_iterator it(folder, listing), end; !listing && it != end; it.increment(listing)) {
    (void)keepEntryToOwner(fd.get(), it->path().filename().c_str(), false);
  }
  return {};
}

std::error_code syncFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // A bare file name has an empty parent path, which stands for the current folder.
  FileDescriptor fd = openFolder(folder.empty() ? "." : folder, SymlinkPolicy::follow, error);
  if (!fd) return error;
  if (::fsync(fd.get()) != 0) return lastError();
  return {};
}

std::error_code renameReplacing(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
  // By now the rename has happened, so an error from here does not mean that `to` is unchanged.
  return syncFolder(to.parent_path());
}

void makeRoomForCopy(const std::filesystem::path& copy, int olderKept) {
  auto numbered = [&copy](int n) {
    std::filesystem::path path = copy;
    return n == 0 ? path : path += "." + std::to_string(n);
  };
  // Starts at the oldest place: with olderKept 2, ".1" first replaces ".2", then the copy itself
  // becomes ".1". The other order would overwrite ".1" before it had moved. With 0 nothing moves.
  for (int n = olderKept; n >= 1; --n) {
    std::error_code error;
    const auto older = std::filesystem::symlink_status(numbered(n - 1), error);
    if (error || !std::filesystem::exists(older) || std::filesystem::is_directory(older)) continue;
    // A copy that cannot move down is replaced by the new one, as before.
    (void)::rename(numbered(n - 1).c_str(), numbered(n).c_str());
  }
}

std::error_code setAside(const std::filesystem::path& from, const std::filesystem::path& aside, int olderKept) {
  makeRoomForCopy(aside, olderKept);
  return renameReplacing(from, aside);
}

std::string_view withoutDeletedMark(std::string_view linkTarget) {
  constexpr std::string_view mark = " (deleted)";
  if (linkTarget.ends_with(mark)) linkTarget.remove_suffix(mark.size());
  return linkTarget;
}

bool isUniqueNameFrom(std::string_view name, std::string_view stem) {
  constexpr std::size_t uniqueLetters = 6;
  // The length is checked first, so the range below starts inside the name and covers exactly six
  // characters.
  if (name.size() != stem.size() + uniqueLetters || !name.starts_with(stem)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

std::size_t removeStaleTemporaries(const std::filesystem::path& folder,
                                   const std::function<bool(const std::string& name)>& isTemporary,
                                   std::chrono::seconds idle) {
  // With the default idle of 60 seconds at time 1000 the limit is 940: a file modified at 939
  // goes, one modified at 940 stays.
  const std::time_t changedBefore = std::time(nullptr) - idle.count();
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path path = it->path();
    if (!isTemporary(path.filename().string())) continue;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() ||
        info.st_mtime >= changedBefore) {
      continue;
    }
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace vorbel
