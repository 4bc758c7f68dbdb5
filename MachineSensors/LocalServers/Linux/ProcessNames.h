#pragma once
// The short names of the user's processes, asked for again and again (a runner scan reads every
// process's name every few seconds). Each process's comm file stays open, within the program's
// descriptor budget, and is read again with one pread; past the budget it is opened, read and
// closed each time. A kept file of a process that has ended reads as an error, never as the name
// of a new process that took its pid.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "MachineSensors/Sampling/Linux/DescriptorBudget.h"
#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

class ProcessNames {
 public:
  explicit ProcessNames(DescriptorBudget& budget, std::filesystem::path root = "/")
      : budget_(budget), root_(std::move(root)) {}
  ~ProcessNames();
  ProcessNames(const ProcessNames&) = delete;
  ProcessNames& operator=(const ProcessNames&) = delete;

  // The current user's pids; the files of processes no longer listed are closed.
  std::vector<std::int32_t> listPIDs();
  // The name of a process; none when it has ended.
  std::optional<std::string> name(std::int32_t pid);

  std::size_t keptFiles() const;

 private:
  FileDescriptor open(std::int32_t pid) const;

  DescriptorBudget& budget_;
  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::unordered_map<std::int32_t, FileDescriptor> files_;
};

}  // namespace vorbel
