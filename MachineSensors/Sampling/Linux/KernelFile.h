#pragma once
// A kernel text file (/proc, /sys) kept open and read again from its start on every call, so
// a once-a-second reader pays a pread or two instead of an open, reads and a close. A file of
// many records comes a page or so per read; its records are those the kernel listed while it
// was read, so one that came or went in between may be missing or show twice.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

class KernelFile {
 public:
  explicit KernelFile(std::filesystem::path path) : path_(std::move(path)) {}

  // The file's whole current text, read until the kernel gives no more; none when it cannot be
  // opened or read, or is larger than 4 MiB. The view stays valid until the next call. After a
  // failure the next call opens the file afresh.
  std::optional<std::string_view> read();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  FileDescriptor fd_;
  std::string buffer_;
};

// One read of a kernel text file that is not worth keeping open, whole up to 4 MiB as above (the
// /proc/cpuinfo of a machine of many processors runs to hundreds of kilobytes); none when
// missing or larger.
std::optional<std::string> readKernelText(const std::filesystem::path& path);

}  // namespace vorbel
