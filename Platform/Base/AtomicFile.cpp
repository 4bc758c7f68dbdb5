/*
 * Saves content by way of a temporary file. replaceContent runs the steps in order and returns at
 * the first that fails, leaving the cleanup to TemporaryFile's destructor. removeStaleTemporaries
 * looks for leftovers by the prefix that saving uses, so both depend on temporaryPrefix giving the
 * same name.
 */
#include "Platform/Base/AtomicFile.h"

#include "Platform/Base/FileDescriptor.h"
#include "Platform/Base/SafeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace vorbel {
namespace {

std::error_code lastError() { return {errno, std::system_category()}; }

// A temporary file's name: the target's name hidden, then ".tmp-" and six letters or digits.
std::string temporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".tmp-"; }

// Removes the temporary file unless the rename consumed it.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target)
      : name_(target.parent_path() / (temporaryPrefix(target) + "XXXXXX")) {}
  ~TemporaryFile() {
    if (created_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // mkostemp: O_EXCL with a fresh name, so nothing planted at the name is followed.
  FileDescriptor create(std::error_code& error) {
    // mkostemp writes the chosen letters over the six X's, so it needs a writable copy. created_
    // is set only on success, so a failed create leaves nothing to unlink.
    std::string pattern = name_.string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      error = lastError();
      return {};
    }
    name_ = pattern;
    created_ = true;
    return FileDescriptor(fd);
  }
  const std::filesystem::path& name() const { return name_; }
  void consumed() { created_ = false; }

 private:
  std::filesystem::path name_;
  bool created_ = false;
};

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target, mode_t mode)
    : target_(std::move(target)), mode_(mode), write_(::write) {}

std::error_code AtomicFile::writeAll(int fd, std::string_view content) const {
  // A short write drops only what went out: if 4 of 10 bytes are written, the next turn offers the
  // remaining 6.
  while (!content.empty()) {
    ssize_t n = write_(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return lastError();
    // A write that makes no progress would loop forever.
    if (n == 0) return std::make_error_code(std::errc::io_error);
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code AtomicFile::replaceContent(std::string_view content) const {
  TemporaryFile temporary(target_);
  std::error_code error;
  FileDescriptor fd = temporary.create(error);
  if (!fd) return error;
  // mkostemp gives access to the owner alone, so the wanted mode is set here, before the rename
  // puts the file under the target's name.
  if (::fchmod(fd.get(), mode_) != 0) return lastError();
  if ((error = writeAll(fd.get(), content))) return error;
  if (::fsync(fd.get()) != 0) return lastError();
  fd.reset();
  if (::rename(temporary.name().c_str(), target_.c_str()) != 0) return lastError();
  // The temporary name is gone after the rename, so the destructor must not unlink it.
  temporary.consumed();
  return syncFolder(target_.parent_path());
}

std::size_t AtomicFile::removeStaleTemporaries(std::chrono::seconds idle) const {
  // A bare file name has an empty parent path; the current folder is searched then.
  const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  const std::string prefix = temporaryPrefix(target_);
  return vorbel::removeStaleTemporaries(
      folder, [&prefix](const std::string& name) { return isUniqueNameFrom(name, prefix); }, idle);
}

}  // namespace vorbel
