#pragma once
// A kernel text file (/proc, /sys) kept open and read again from its start on every call, so
// a once-a-second reader pays a pread or two instead of an open, reads and a close. A file of
// many records comes a page or so per read; its records are those the kernel listed while it
// was read, so one that came or went in between may be missing or show twice. A text the
// kernel makes in one go comes whole in one pread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

class KernelFile {
 public:
  // How the kernel gives the text. A list of many records (/proc/net/dev, /proc/diskstats,
  // /proc/vmstat) may stop short of a full buffer before its end, so it is read on until a read
  // gives nothing. A text made in one go (/proc/stat, /proc/meminfo, a pressure file, and every
  // sysfs attribute, whichever kind it was opened as) comes whole: a read that leaves room in
  // the buffer has all of it, and the empty read that would confirm the end is spared.
  enum class Text { paged, whole };

  explicit KernelFile(std::filesystem::path path, Text text = Text::paged) : path_(std::move(path)), text_(text) {}

  // The file's whole current text, read until the kernel gives no more; none when it cannot be
  // opened or read, or is larger than 4 MiB. The view stays valid until the next call. After a
  // failure the next call opens the file afresh.
  std::optional<std::string_view> read();

  const std::filesystem::path& path() const { return path_; }

 private:
  bool open();

  std::filesystem::path path_;
  Text text_;
  bool whole_ = false;  // the open file's text comes whole
  FileDescriptor fd_;
  std::string buffer_;
};

// One read of a kernel text file that is not worth keeping open, whole up to 4 MiB as above (the
// /proc/cpuinfo of a machine of many processors runs to hundreds of kilobytes); none when
// missing or larger.
std::optional<std::string> readKernelText(const std::filesystem::path& path);

}  // namespace vorbel
