/*
 * Reads process names through comm files kept open by pid, each kept file holding one unit of the
 * shared descriptor budget. `name` adds files, while `keepOnly` and the destructor give units
 * back, so the map's size matches the units held. `mutex_` guards the map and the opening counter.
 */
#include "MachineSensors/LocalServers/Linux/ProcessNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <unordered_set>

#include "MachineSensors/Sampling/Linux/DirectoryEntries.h"
#include "MachineSensors/Sampling/ProcessFilter.h"

namespace vorbel {

namespace {

// The name in a comm file: one line of at most 15 bytes.
std::optional<std::string> readName(int fd) {
  char name[64];
  // Reading at offset 0 leaves the descriptor's position alone, so the same kept file gives the
  // current name each time.
  const ssize_t got = ::pread(fd, name, sizeof name, 0);
  if (got <= 0) return std::nullopt;
  std::string_view text(name, static_cast<std::size_t>(got));
  if (text.ends_with('\n')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

ProcessNames::~ProcessNames() { budget_.give(files_.size()); }

FileDescriptor ProcessNames::open(std::int32_t pid) const {
  // Without path objects: a scan opens the name of every process it has not seen.
  const std::string path = procFolder_ + '/' + ProcPath(pid, "comm").c_str();
  return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::vector<std::int32_t> ProcessNames::listPIDs() {
  std::vector<std::int32_t> pids = ownUserPIDs(root_);
  keepOnly(pids);
  return pids;
}

void ProcessNames::keepOnly(const std::vector<std::int32_t>& pids) {
  const std::unordered_set<std::int32_t> listed(pids.begin(), pids.end());
  std::lock_guard lock(mutex_);
  const std::size_t before = files_.size();
  std::erase_if(files_, [&](const auto& entry) { return !listed.contains(entry.first); });
  budget_.give(before - files_.size());
}

std::optional<std::string> ProcessNames::name(std::int32_t pid) {
  if (pid <= 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (const auto kept = files_.find(pid); kept != files_.end()) {
    if (auto name = readName(kept->second.file.get())) return name;
    // After giving the unit back, control falls through to a fresh open, so a new process with
    // this pid gets its name under a new mark.
    files_.erase(kept);  // ended: a new process may have its pid now
    budget_.give(1);
  }
  FileDescriptor file = open(pid);
  if (!file) return std::nullopt;
  auto name = readName(file.get());
  // The name is checked first so that an unreadable file takes no unit. When the budget refuses,
  // `file` closes on return: the caller still gets the name, but `mark` has nothing for this pid.
  if (name && budget_.take(1)) files_.emplace(pid, Kept{std::move(file), ++opened_});
  return name;
}

std::optional<std::uint64_t> ProcessNames::mark(std::int32_t pid) const {
  std::lock_guard lock(mutex_);
  const auto kept = files_.find(pid);
  if (kept == files_.end()) return std::nullopt;
  return kept->second.mark;
}

std::size_t ProcessNames::keptFiles() const {
  std::lock_guard lock(mutex_);
  return files_.size();
}

}  // namespace vorbel
