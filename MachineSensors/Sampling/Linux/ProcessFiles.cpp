#include "MachineSensors/Sampling/Linux/ProcessFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "MachineSensors/Sampling/Linux/DirectoryEntries.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "MachineSensors/Sampling/ProcessSystem.h"
#include "Platform/Base/SafeFiles.h"

namespace vorbel {
namespace {

// The text of a small kernel file from its start, in one pread; none when it cannot be read.
template <std::size_t N>
std::optional<std::string_view> readFromStart(int fd, std::array<char, N>& buffer) {
  while (true) {
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
    if (got >= 0) return std::string_view(buffer.data(), static_cast<std::size_t>(got));
    if (errno != EINTR) return std::nullopt;
  }
}

FileDescriptor openIn(int folder, const char* name) {
  return FileDescriptor(::openat(folder, name, O_RDONLY | O_CLOEXEC));
}

// The text of the file `name` in `folder`, read in chunks until a short one (the kernel makes
// such a text in one go) or until `enough` holds of the text so far.
template <class Enough>
std::optional<std::string> readNamedText(int folder, const char* name, Enough enough) {
  const FileDescriptor file = openIn(folder, name);
  if (!file) return std::nullopt;
  constexpr std::size_t chunk = 4096;
  std::string text;
  while (true) {
    const std::size_t had = text.size();
    text.resize(had + chunk);
    const ssize_t got = ::pread(file.get(), text.data() + had, chunk, static_cast<off_t>(had));
    if (got < 0 && errno == EINTR) {
      text.resize(had);
      continue;
    }
    if (got < 0) return std::nullopt;
    text.resize(had + static_cast<std::size_t>(got));
    if (static_cast<std::size_t>(got) < chunk || enough(text)) return text;
  }
}

std::optional<std::string> readNamedText(int folder, const char* name) {
  return readNamedText(folder, name, [](const std::string&) { return false; });
}

}  // namespace

ProcessFiles::ProcessFiles(const std::filesystem::path& root, DescriptorBudget& budget)
    : proc_(::open((root / "proc").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      budget_(budget),
      uid_(::getuid()) {}

ProcessFiles::~ProcessFiles() { budget_.give(kept_); }

FileDescriptor ProcessFiles::openFolder(std::int32_t pid) const {
  return FileDescriptor(::openat(proc_.get(), ProcPath(pid).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

int ProcessFiles::namingFolder(std::int32_t pid, FileDescriptor& opened) const {
  if (fresh_.folder && fresh_.pid == pid) return fresh_.folder.get();
  opened = openFolder(pid);
  return opened.get();
}

std::optional<std::string> ProcessFiles::executable(std::int32_t pid) {
  FileDescriptor opened;
  const int folder = namingFolder(pid, opened);
  if (folder < 0) return std::nullopt;
  std::string target(256, '\0');
  while (true) {
    const ssize_t length = ::readlinkat(folder, "exe", target.data(), target.size());
    if (length <= 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return std::string(withoutDeletedMark(target));
    }
    target.resize(target.size() * 2);  // cut short: the link is longer
  }
}

std::optional<std::string> ProcessFiles::shortName(std::int32_t pid) {
  if (fresh_.folder && fresh_.pid == pid) return fresh_.shortName;
  const FileDescriptor folder = openFolder(pid);
  const auto text = folder ? readNamedText(folder.get(), "comm") : std::nullopt;
  if (!text) return std::nullopt;
  return std::string(KernelText::trimmed(*text));
}

std::optional<std::string> ProcessFiles::firstArgument(std::int32_t pid) {
  FileDescriptor opened;
  const int folder = namingFolder(pid, opened);
  if (folder < 0) return std::nullopt;
  // A command line runs on for pages at times: only its first argument is read to its end.
  auto text = readNamedText(folder, "cmdline", [](const std::string& read) { return read.find('\0') != std::string::npos; });
  if (!text) return std::nullopt;
  text->resize(std::min(text->size(), text->find('\0')));
  return text;
}

std::optional<std::string> ProcessFiles::cgroup(std::int32_t pid) {
  FileDescriptor opened;
  const int folder = namingFolder(pid, opened);
  return folder < 0 ? std::nullopt : readNamedText(folder, "cgroup");
}

void ProcessFiles::keep(FileDescriptor& slot, FileDescriptor&& opened) {
  if (!opened || !budget_.take(1)) return;
  slot = std::move(opened);
  ++kept_;
}

void ProcessFiles::close(FileDescriptor& slot) {
  if (!slot) return;
  slot.reset();
  budget_.give(1);
  --kept_;
}

void ProcessFiles::closeAll(Files& files) {
  close(files.stat);
  close(files.statm);
  close(files.io);
  files.ioHidden = false;
  files.statmMarks.reset();
}

std::vector<std::int32_t> ProcessFiles::listPIDs() {
  std::vector<std::int32_t> pids;
  ++listing_;
  fresh_.folder.reset();
  forEachDirent(proc_.get(), [&](const dirent64& entry) {
    const char* name = entry.d_name;
    const auto pid = numberNamed(name);
    if (!pid || *pid == 0) return;
    if (const auto known = files_.find(*pid); known != files_.end()) {
      Files& files = known->second;
      // A process whose files are kept was the user's when they were opened.
      if (files.stat) {
        files.listing = listing_;
        pids.push_back(*pid);
        return;
      }
      if (files.kernelThreadFolder == entry.d_ino) {
        files.listing = listing_;
        return;
      }
      files.kernelThreadFolder.reset();
    }
    // The folder of a process belongs to its effective user.
    struct stat folder {};
    if (::fstatat(proc_.get(), name, &folder, 0) == 0 && folder.st_uid == uid_) pids.push_back(*pid);
  });
  for (auto entry = files_.begin(); entry != files_.end();) {
    if (entry->second.listing == listing_) {
      ++entry;
      continue;
    }
    closeAll(entry->second);
    entry = files_.erase(entry);
  }
  return pids;
}

std::optional<ProcessOwner> ProcessFiles::owner(std::int32_t pid) {
  FileDescriptor folder = openFolder(pid);
  if (!folder) return std::nullopt;
  const FileDescriptor status = openIn(folder.get(), "status");
  if (!status) return std::nullopt;
  // Uid and PPid come early in the file; a longer text is cut, which they survive.
  const auto text = readFromStart(status.get(), stat_);
  if (!text) return std::nullopt;
  auto owner = parseProcessOwner(*text);
  // The counters read that follows opens the files through this same folder.
  if (owner) {
    Files& files = files_[pid];
    if (!files.stat) files.folder = std::move(folder);
  }
  return owner;
}

std::optional<ProcessCounters> ProcessFiles::counters(std::int32_t pid, bool withDisk) {
  FileDescriptor folder;
  if (const auto known = files_.find(pid); known != files_.end()) {
    Files& files = known->second;
    if (files.stat) {
      if (auto counters = readKept(pid, files, withDisk)) return counters;
      // The process ended, or another one took its pid: start again from its folder.
      closeAll(files);
    }
    folder = std::move(files.folder);
  }
  return readFresh(pid, std::move(folder), withDisk);
}

std::optional<std::uint64_t> ProcessFiles::proportionalFootprint(ProcessKey process) {
  // Both files through one folder: the start time in its stat shows whose folder it is.
  const FileDescriptor folder = openFolder(process.pid);
  if (!folder) return std::nullopt;
  const FileDescriptor stat = openIn(folder.get(), "stat");
  const FileDescriptor rollup = openIn(folder.get(), "smaps_rollup");
  if (!stat || !rollup) return std::nullopt;
  const auto statText = readFromStart(stat.get(), stat_);
  if (!statText || parseStartTime(*statText) != process.startTime) return std::nullopt;
  const auto text = readFromStart(rollup.get(), rollup_);
  return text ? parseProportionalFootprint(*text) : std::nullopt;
}

std::optional<ProcessCounters> ProcessFiles::readKept(std::int32_t pid, Files& files, bool withDisk) {
  const auto text = readFromStart(files.stat.get(), stat_);
  const auto stat = text ? parseProcessStat(*text) : std::nullopt;
  if (!stat) return std::nullopt;
  const auto statm = readStatm(files, *stat);
  if (!statm) return std::nullopt;
  std::string_view io;
  if (withDisk) io = readIO(pid, files);
  else close(files.io);
  return processCounters(*stat, *statm, io);
}

// Most processes sit still between reads: their statm is read again only when their stat says
// it may have changed, which spares a system call a process a second.
std::optional<std::string_view> ProcessFiles::readStatm(Files& files, const ProcessStat& stat) {
  const auto marks = stat.residentMarks();
  if (marks && files.statmMarks == marks && files.statmReuses < kStatmReuses) {
    ++files.statmReuses;
    return files.statmText;
  }
  const auto text = readFromStart(files.statm.get(), statm_);
  if (text) keepStatm(files, *text, marks);
  return text;
}

void ProcessFiles::keepStatm(Files& files, std::string_view statm, std::optional<ResidentMarks> marks) {
  files.statmText.assign(statm);
  files.statmMarks = marks;
  files.statmReuses = 0;
}

std::string_view ProcessFiles::readIO(std::int32_t pid, Files& files) {
  if (files.io) {
    if (const auto text = readFromStart(files.io.get(), io_)) return *text;
    close(files.io);
    return {};
  }
  if (files.ioHidden) return {};
  FileDescriptor opened = openIn(proc_.get(), ProcPath(pid, "io").c_str());
  const auto text = opened ? readFromStart(opened.get(), io_) : std::nullopt;
  if (!text) {
    files.ioHidden = true;  // the kernel keeps this process's disk counters to itself
    return {};
  }
  // The path named the pid, not the process: the file is this process's only while the stat
  // file kept open still reads, so its process has not ended in between.
  std::array<char, 1> probe;
  if (!readFromStart(files.stat.get(), probe)) return {};
  keep(files.io, std::move(opened));
  return *text;
}

std::optional<ProcessCounters> ProcessFiles::readFresh(std::int32_t pid, FileDescriptor folder,
                                                       bool withDisk) {
  if (!folder) folder = openFolder(pid);
  if (!folder) return std::nullopt;
  FileDescriptor stat = openIn(folder.get(), "stat");
  FileDescriptor statm = openIn(folder.get(), "statm");
  FileDescriptor io = withDisk ? openIn(folder.get(), "io") : FileDescriptor();
  if (!stat || !statm) return std::nullopt;
  const auto statText = readFromStart(stat.get(), stat_);
  const auto statmText = readFromStart(statm.get(), statm_);
  const auto ioText = io ? readFromStart(io.get(), io_) : std::nullopt;
  const auto fields = statText ? parseProcessStat(*statText) : std::nullopt;
  if (!fields || !statmText) return std::nullopt;
  if (fields->kernelThread()) {
    skipKernelThread(pid, folder.get());
    return std::nullopt;
  }
  auto counters = processCounters(*fields, *statmText, ioText.value_or(std::string_view()));
  if (!counters) return counters;
  // A new process's names are asked for next: through this folder, the name from this stat.
  fresh_.pid = pid;
  fresh_.shortName.assign(KernelText::trimmed(processStatName(*statText)));
  fresh_.folder = std::move(folder);

  // Kept when the budget has room for both counters files; past it the next read opens them again.
  Files& files = files_[pid];
  if (budget_.take(2)) {
    files.stat = std::move(stat);
    files.statm = std::move(statm);
    keepStatm(files, *statmText, fields->residentMarks());
    kept_ += 2;
    files.listing = listing_;
    files.ioHidden = withDisk && !ioText;
    if (ioText) keep(files.io, std::move(io));
  } else {
    files_.erase(pid);
  }
  return counters;
}

void ProcessFiles::skipKernelThread(std::int32_t pid, int folder) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) return;
  Files& files = files_[pid];
  files.folder.reset();
  files.kernelThreadFolder = status.st_ino;
  files.listing = listing_;
}

}  // namespace vorbel
