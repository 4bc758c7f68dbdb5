#pragma once
// The short names of the user's processes, asked for again and again (a runner scan reads every
// process's name every few seconds). Each process's comm file stays open, within the program's
// descriptor budget, and is read again with one pread; past the budget it is opened, read and
// closed each time. A kept file of a process that has ended reads as an error, never as the name
// of a new process that took its pid: so a name read through the same kept file as before (the
// same mark) is the name of the same process.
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
      : budget_(budget), root_(std::move(root)), procFolder_((root_ / "proc").string()) {}
  ~ProcessNames();
  ProcessNames(const ProcessNames&) = delete;
  ProcessNames& operator=(const ProcessNames&) = delete;

  // The current user's pids; the files of processes no longer listed are closed.
  std::vector<std::int32_t> listPIDs();
  // Closes the files of the processes not among `pids` (a listing made elsewhere).
  void keepOnly(const std::vector<std::int32_t>& pids);
  // The name of a process; none when it has ended.
  std::optional<std::string> name(std::int32_t pid);
  // The mark of the kept file the last name of a process was read through: each opening of a
  // file gets a new one. None when the process's file is not kept.
  std::optional<std::uint64_t> mark(std::int32_t pid) const;

  std::size_t keptFiles() const;

 private:
  FileDescriptor open(std::int32_t pid) const;

  DescriptorBudget& budget_;
  std::filesystem::path root_;
  std::string procFolder_;
  struct Kept {
    FileDescriptor file;
    std::uint64_t mark = 0;
  };

  mutable std::mutex mutex_;
  std::unordered_map<std::int32_t, Kept> files_;
  std::uint64_t opened_ = 0;
};

}  // namespace vorbel
