#pragma once
// A kernel text file (/proc, /sys) kept open and read again from its start on every call, so
// a once-a-second reader pays one pread instead of an open, a read and a close.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

class KernelFile {
 public:
  explicit KernelFile(std::filesystem::path path) : path_(std::move(path)) {}

  // The file's whole current text; none when it cannot be opened or read. The view stays
  // valid until the next call. After a failure the next call opens the file afresh.
  std::optional<std::string_view> read();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  FileDescriptor fd_;
  std::string buffer_;
};

// One read of a small kernel text file that is not worth keeping open; none when missing.
std::optional<std::string> readKernelText(const std::filesystem::path& path);

}  // namespace vorbel
