#include "MachineSensors/Sampling/Linux/KernelFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Platform/Base/SafeFiles.h"

namespace vorbel {
namespace {

constexpr std::size_t initialSize = 4096;
// Far beyond any file these readers take (/proc/vmstat is a few kilobytes).
constexpr std::size_t maxSize = 4 << 20;

}  // namespace

bool KernelFile::open() {
  fd_.reset(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd_) return false;
  // A sysfs attribute is made by one call into its driver, into a buffer of a page.
  struct statfs system {};
  whole_ = text_ == Text::whole || (::fstatfs(fd_.get(), &system) == 0 && system.f_type == SYSFS_MAGIC);
  return true;
}

std::optional<std::string_view> KernelFile::read() {
  if (!fd_ && !open()) return std::nullopt;
  if (buffer_.size() < initialSize) buffer_.resize(initialSize);
  // A file of many records (/proc/net/dev, /proc/diskstats) gives about a page per read, so the
  // text is read on from where the last read ended until a read gives nothing more.
  std::size_t length = 0;
  while (true) {
    if (length == buffer_.size()) {
      if (length > maxSize) {
        fd_.reset();
        return std::nullopt;
      }
      buffer_.resize(std::min(buffer_.size() * 2, maxSize + 1));  // room to see the end of a full-size file
    }
    const ssize_t got = ::pread(fd_.get(), buffer_.data() + length, buffer_.size() - length, static_cast<off_t>(length));
    if (got < 0) {
      if (errno == EINTR) continue;
      fd_.reset();
      return std::nullopt;
    }
    const bool leftRoom = length + static_cast<std::size_t>(got) < buffer_.size();
    length += static_cast<std::size_t>(got);
    if (got == 0 || (whole_ && leftRoom)) return std::string_view(buffer_.data(), length);
  }
}

std::optional<std::string> readKernelText(const std::filesystem::path& path) {
  std::error_code error;
  return readSmallFile(path, maxSize, SymlinkPolicy::follow, error);
}

}  // namespace vorbel
