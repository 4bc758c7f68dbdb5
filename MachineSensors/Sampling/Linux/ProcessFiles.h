#pragma once
// The /proc files of the current user's processes, kept open between reads and read again with
// one pread each, within a bounded number of descriptors; past the bound a process's files are
// opened, read and closed on every read. Every file of a process is opened through its own
// /proc folder (or checked against a file still open there), so a process that ended gives an
// error, never the data of a new process that took its pid.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "MachineSensors/Sampling/Linux/DescriptorBudget.h"
#include "MachineSensors/Sampling/ProcessCounters.h"
#include "MachineSensors/Sampling/ProcessFilter.h"
#include "MachineSensors/Sampling/ProcessKey.h"
#include "MachineSensors/Sampling/ProcessSystem.h"
#include "Platform/Base/FileDescriptor.h"

namespace vorbel {

class ProcessFiles {
 public:
  // Kept files take their descriptors from `budget`, which must outlive this.
  ProcessFiles(const std::filesystem::path& root, DescriptorBudget& budget);
  ~ProcessFiles();
  ProcessFiles(const ProcessFiles&) = delete;
  ProcessFiles& operator=(const ProcessFiles&) = delete;

  // The pids whose /proc folder belongs to the current user, in the order /proc lists them,
  // less the kernel threads that earlier counters reads found (root owns them: a program run
  // as root would otherwise read them all every tick). Closes the files of processes that are
  // no longer listed.
  std::vector<std::int32_t> listPIDs();
  // The effective uid of every listed pid: the listing keeps the current user's alone.
  unsigned listedUID() const { return uid_; }
  // The owner from the status file; read once per process by the reader, and only while an
  // account is excluded, so never kept open.
  std::optional<ProcessOwner> owner(std::int32_t pid);
  // stat and statm, and io when `withDisk` (its counters stay 0 otherwise, or when the kernel
  // hides them). None when the process ended, its files cannot be read, or it is a kernel
  // thread.
  std::optional<ProcessCounters> counters(std::int32_t pid, bool withDisk);

  // What names a process: its executable, short name, first argument and cgroup text. Read
  // through the folder its counters were last read afresh from, so a process that took its pid
  // since lends it none of its names (and no path is looked up again); through /proc/<pid> for
  // any other. The short name is the one that read's stat text gave, as its comm file would.
  std::optional<std::string> executable(std::int32_t pid);
  std::optional<std::string> shortName(std::int32_t pid);
  std::optional<std::string> firstArgument(std::int32_t pid);
  std::optional<std::string> cgroup(std::int32_t pid);

  // The footprint from smaps_rollup, which the kernel makes by walking the process's page
  // tables: opened, read and closed on every call, never kept. None when the process ended,
  // another process took its pid, or the kernel does not give it.
  std::optional<std::uint64_t> proportionalFootprint(ProcessKey process);

  // Descriptors the kept files hold now.
  std::size_t keptDescriptors() const { return kept_; }

 private:
  struct Files {
    FileDescriptor folder;  // only between an owner read and the counters read that follows
    FileDescriptor stat, statm, io;
    bool ioHidden = false;      // the kernel keeps the disk counters to itself
    std::uint64_t listing = 0;  // the listing that last saw the process
    // The statm text last read, with the stat marks it was read at and the reads since.
    std::string statmText;
    std::optional<ResidentMarks> statmMarks;
    int statmReuses = 0;
    // The inode of the folder of a kernel thread: a process that takes its pid has a new
    // folder, with another inode.
    std::optional<std::uint64_t> kernelThreadFolder;
  };
  // Reads in a row that may take the kept statm text while the marks stay: a process that
  // swaps a file page for an anonymous one without a tick of CPU shows it by then.
  static constexpr int kStatmReuses = 9;

  // The process last read afresh, whose names are asked for next; until the next listing.
  struct Fresh {
    std::int32_t pid = 0;
    FileDescriptor folder;
    std::string shortName;
  };

  FileDescriptor openFolder(std::int32_t pid) const;
  // The folder to read `pid`'s names through: the fresh one, or one opened into `opened`.
  int namingFolder(std::int32_t pid, FileDescriptor& opened) const;
  void keep(FileDescriptor& file, FileDescriptor&& opened);
  void close(FileDescriptor& file);
  void closeAll(Files& files);
  std::optional<ProcessCounters> readKept(std::int32_t pid, Files& files, bool withDisk);
  std::optional<ProcessCounters> readFresh(std::int32_t pid, FileDescriptor folder, bool withDisk);
  void skipKernelThread(std::int32_t pid, int folder);
  std::string_view readIO(std::int32_t pid, Files& files);
  std::optional<std::string_view> readStatm(Files& files, const ProcessStat& stat);
  static void keepStatm(Files& files, std::string_view statm, std::optional<ResidentMarks> marks);

  FileDescriptor proc_;
  DescriptorBudget& budget_;
  unsigned uid_;
  std::size_t kept_ = 0;
  std::uint64_t listing_ = 0;
  std::unordered_map<std::int32_t, Files> files_;
  Fresh fresh_;
  std::array<char, 4096> stat_;  // also takes the status text
  std::array<char, 512> statm_, io_;
  std::array<char, 4096> rollup_;
};

}  // namespace vorbel
