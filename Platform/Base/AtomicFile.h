#pragma once
// Replaces a file's whole content so that readers and crashes see either the old bytes or the
// new ones, never a mix: write a temporary file beside the target, fsync it, rename it over
// the target, fsync the folder. On any failure before the rename the temporary file is
// removed and the target is left exactly as it was.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace vorbel {

class AtomicFile {
 public:
  // One write(2)-like step: returns the number of bytes written (possibly fewer than asked)
  // or -1 with errno set. Replaceable so tests can fail a write part-way.
  using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

  // `mode` is the new file's exact permission bits (not reduced by the umask).
  explicit AtomicFile(std::filesystem::path target, mode_t mode = 0644);

  const std::filesystem::path& target() const { return target_; }
  void setTarget(std::filesystem::path target) { target_ = std::move(target); }
  mode_t mode() const { return mode_; }

  // Writes `content` as the target's whole new content. The folder must exist. Partial
  // writes and EINTR are retried. An error after the rename (syncing the folder) is still
  // reported, though the new content is then in place.
  std::error_code replaceContent(std::string_view content) const;

  // Removes the temporary files that interrupted saves of this target left beside it (a kill
  // between creating and renaming one): this user's regular files named exactly as ours,
  // unchanged for `idle`, so that a save running right now keeps its own. Answers how many.
  std::size_t removeStaleTemporaries(std::chrono::seconds idle = std::chrono::minutes(1)) const;

  void setWriteCallForTesting(WriteCall call) { write_ = std::move(call); }

 private:
  std::error_code writeAll(int fd, std::string_view content) const;

  std::filesystem::path target_;
  mode_t mode_;
  WriteCall write_;
};

}  // namespace vorbel
