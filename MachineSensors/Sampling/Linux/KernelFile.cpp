#include "MachineSensors/Sampling/Linux/KernelFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/Base/SafeFiles.h"

namespace vorbel {
namespace {

constexpr std::size_t initialSize = 4096;
// Far beyond any file these readers take (/proc/vmstat is a few kilobytes).
constexpr std::size_t maxSize = 4 << 20;

}  // namespace

std::optional<std::string_view> KernelFile::read() {
  if (!fd_) {
    fd_.reset(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd_) return std::nullopt;
  }
  if (buffer_.size() < initialSize) buffer_.resize(initialSize);
  // The whole text in one pread, so a generated file is read as one consistent snapshot;
  // a read that fills the buffer is repeated with a larger one.
  while (true) {
    const ssize_t got = ::pread(fd_.get(), buffer_.data(), buffer_.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      fd_.reset();
      return std::nullopt;
    }
    if (static_cast<std::size_t>(got) < buffer_.size()) {
      return std::string_view(buffer_.data(), static_cast<std::size_t>(got));
    }
    if (buffer_.size() >= maxSize) {
      fd_.reset();
      return std::nullopt;
    }
    buffer_.resize(buffer_.size() * 2);
  }
}

std::optional<std::string> readKernelText(const std::filesystem::path& path) {
  std::error_code error;
  return readSmallFile(path, 1 << 16, SymlinkPolicy::follow, error);
}

}  // namespace vorbel
