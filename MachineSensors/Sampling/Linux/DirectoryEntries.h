#pragma once
// The entries of a kernel folder (/proc, /proc/PID/fd) listed straight from the directory
// descriptor, without path objects or heap strings, for readers that list them every tick.
#include <dirent.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace vorbel {

// Calls `visit(entry)` for every entry of the open folder `fd`, from its start; false when the
// folder cannot be read.
template <class Visit>
bool forEachDirent(int fd, Visit&& visit) {
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
  alignas(dirent64) std::array<char, 32768> entries;
  ssize_t got = 0;
  while ((got = ::getdents64(fd, entries.data(), entries.size())) > 0) {
    for (ssize_t offset = 0; offset < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries.data() + offset);
      offset += entry->d_reclen;
      visit(*entry);
    }
  }
  return got == 0;
}

// Calls `visit(name)` for every entry of the open folder `fd`, from its start.
template <class Visit>
bool forEachEntry(int fd, Visit&& visit) {
  return forEachDirent(fd, [&](const dirent64& entry) { visit(static_cast<const char*>(entry.d_name)); });
}

// The positive number an entry is named by (a pid, a descriptor); none for other names.
inline std::optional<std::int32_t> numberNamed(const char* name) {
  std::int32_t number = 0;
  const char* end = name + std::char_traits<char>::length(name);
  const auto [stop, error] = std::from_chars(name, end, number);
  if (error != std::errc() || stop != end || stop == name || number < 0) return std::nullopt;
  return number;
}

// A path relative to /proc ("4321", "4321/io", "4321/fdinfo/7") in a fixed buffer.
class ProcPath {
 public:
  explicit ProcPath(std::int32_t pid) { std::snprintf(chars_.data(), chars_.size(), "%d", pid); }
  ProcPath(std::int32_t pid, const char* file) {
    std::snprintf(chars_.data(), chars_.size(), "%d/%s", pid, file);
  }
  ProcPath(std::int32_t pid, const char* folder, std::int32_t entry) {
    std::snprintf(chars_.data(), chars_.size(), "%d/%s/%d", pid, folder, entry);
  }
  const char* c_str() const { return chars_.data(); }

 private:
  std::array<char, 64> chars_{};
};

}  // namespace vorbel
