#include "MachineSensors/Sampling/ProcessSystem.h"

#include <unistd.h>

#include <cstring>
#include <ctime>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "MachineSensors/Sampling/Linux/MemInfo.h"
#include "MachineSensors/Sampling/Linux/ProcessListing.h"
#include "MachineSensors/Sampling/ProcessName.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

std::uint64_t ticksToNanoseconds(std::uint64_t ticks) {
  static const std::uint64_t perSecond = [] {
    const long hz = ::sysconf(_SC_CLK_TCK);
    return hz > 0 ? static_cast<std::uint64_t>(hz) : 100;
  }();
  return ticks / perSecond * 1'000'000'000 + ticks % perSecond * 1'000'000'000 / perSecond;
}

std::uint64_t pageSize() {
  static const std::uint64_t size = [] {
    const long bytes = ::sysconf(_SC_PAGESIZE);
    return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 4096;
  }();
  return size;
}

std::optional<std::string> readLink(const fs::path& path) {
  std::error_code error;
  const fs::path target = fs::read_symlink(path, error);
  if (error || target.empty()) return std::nullopt;
  std::string text = target.string();
  return std::string(withoutDeletedMark(text));
}

fs::path processFolder(const fs::path& root, std::int32_t pid) { return root / "proc" / std::to_string(pid); }

std::optional<std::string> readExecutable(const fs::path& root, std::int32_t pid) {
  return readLink(processFolder(root, pid) / "exe");
}

std::optional<std::string> readShortName(const fs::path& root, std::int32_t pid) {
  const auto text = readKernelText(processFolder(root, pid) / "comm");
  if (!text) return std::nullopt;
  return std::string(KernelText::trimmed(*text));
}

std::optional<std::string> readFirstArgument(const fs::path& root, std::int32_t pid) {
  const auto text = readKernelText(processFolder(root, pid) / "cmdline");
  if (!text) return std::nullopt;
  return text->substr(0, text->find('\0'));
}

constexpr std::uint64_t kernelThreadFlag = 0x00200000;  // PF_KTHREAD

}  // namespace

std::optional<std::string> liveProcessName(std::int32_t pid, const fs::path& root) {
  return programName(readShortName(root, pid), readExecutable(root, pid), [&] { return readFirstArgument(root, pid); });
}

std::optional<ProcessStat> parseProcessStat(std::string_view stat) {
  // The name in parentheses may hold anything, spaces and parentheses included.
  // The last parenthesis, found from the end with the C library's wide search: the text runs
  // on for some forty fields after the name.
  const void* const closing = stat.empty() ? nullptr : ::memrchr(stat.data(), ')', stat.size());
  if (!closing) return std::nullopt;
  // Fields after the name, from field 3 (state): ppid is the 4th, flags the 9th, utime the
  // 14th, stime the 15th, starttime the 22nd and rss the 24th field of the line. One pass over
  // the characters: a read parses the stat of every process.
  std::optional<std::uint64_t> parent, flags, utime, stime, start, resident;
  const char* at = static_cast<const char*>(closing) + 1;
  const char* const end = stat.data() + stat.size();
  for (int field = 3; field <= 24; ++field) {
    while (at != end && KernelText::isSpace(*at)) ++at;
    const char* const word = at;
    while (at != end && !KernelText::isSpace(*at)) ++at;
    if (word == at && field > 22) break;
    if (word == at) return std::nullopt;
    std::optional<std::uint64_t>* wanted = field == 4    ? &parent
                                           : field == 9  ? &flags
                                           : field == 14 ? &utime
                                           : field == 15 ? &stime
                                           : field == 22 ? &start
                                           : field == 24 ? &resident
                                                         : nullptr;
    if (wanted) *wanted = KernelText::numberInWord<std::uint64_t>(std::string_view(word, static_cast<std::size_t>(at - word)));
  }
  if (!parent || *parent > INT32_MAX || !utime || !stime || !start) return std::nullopt;
  return ProcessStat{static_cast<std::int32_t>(*parent), *utime + *stime, *start, flags.value_or(0), resident};
}

std::string_view processStatName(std::string_view stat) {
  const std::size_t opening = stat.find('(');
  const std::size_t closing = stat.rfind(')');
  if (opening == std::string_view::npos || closing == std::string_view::npos || closing < opening) return {};
  return stat.substr(opening + 1, closing - opening - 1);
}

bool ProcessStat::kernelThread() const { return (flags & kernelThreadFlag) != 0; }

std::optional<ResidentMarks> ProcessStat::residentMarks() const {
  if (!residentPages) return std::nullopt;
  return ResidentMarks{cpuTicks, *residentPages};
}

std::optional<std::uint64_t> parseStartTime(std::string_view stat) {
  const auto fields = parseProcessStat(stat);
  return fields ? std::optional(fields->startTime) : std::nullopt;
}

std::optional<std::uint64_t> parseProportionalFootprint(std::string_view smapsRollup) {
  const auto kibibytes = KernelText::keyedNumber(smapsRollup, "Pss_Anon:");
  if (!kibibytes || *kibibytes > UINT64_MAX / 1024) return std::nullopt;
  return *kibibytes * 1024;
}

std::optional<ProcessCounters> processCounters(const ProcessStat& stat, std::string_view statm,
                                               std::string_view io) {
  ProcessCounters counters;
  counters.parent = stat.parent;
  counters.cpuNanoseconds = ticksToNanoseconds(stat.cpuTicks);
  counters.startTime = stat.startTime;

  KernelText::nextWord(statm);  // size
  const auto resident = KernelText::unsignedNumber(KernelText::nextWord(statm));
  const auto shared = KernelText::unsignedNumber(KernelText::nextWord(statm));
  if (!resident || !shared) return std::nullopt;
  counters.physFootprint = (*resident > *shared ? *resident - *shared : 0) * pageSize();

  // Disk bytes only when the kernel lets us see them.
  counters.diskReadBytes = KernelText::keyedNumber(io, "read_bytes:").value_or(0);
  counters.diskWriteBytes = KernelText::keyedNumber(io, "write_bytes:").value_or(0);
  return counters;
}

std::optional<ProcessCounters> parseProcessCounters(std::string_view stat, std::string_view statm,
                                                    std::string_view io) {
  const auto fields = parseProcessStat(stat);
  return fields ? processCounters(*fields, statm, io) : std::nullopt;
}

ProcessSystem ProcessSystem::live(const fs::path& root, std::shared_ptr<ProcessListing> processes) {
  ProcessSystem system;
  if (!processes) processes = std::make_shared<ProcessListing>(root);
  system.listPIDs = [processes] { return processes->pids(); };
  system.owners = [processes](std::int32_t pid) { return processes->files().owner(pid); };
  system.listedUID = [processes](std::int32_t) { return std::optional<std::uint32_t>(processes->files().listedUID()); };
  system.counters = [processes](std::int32_t pid, bool withDisk) { return processes->files().counters(pid, withDisk); };
  system.path = [processes](std::int32_t pid) { return processes->files().executable(pid); };
  system.name = [processes](std::int32_t pid) { return processes->files().shortName(pid); };
  system.firstArgument = [processes](std::int32_t pid) { return processes->files().firstArgument(pid); };
  system.appInfo = [folders = desktopEntryFolders(root, userHomeFolder().value_or("/"))](const std::string& id) {
    return AppInfo::read(id, folders);
  };
  system.now = [] {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000 +
           static_cast<std::uint64_t>(now.tv_nsec);
  };
  system.unit = [processes](std::int32_t pid) -> std::optional<std::string> {
    const auto text = processes->files().cgroup(pid);
    return text ? cgroupUnit(*text) : std::nullopt;
  };
  system.proportionalFootprint = [processes](ProcessKey process) {
    return processes->files().proportionalFootprint(process);
  };
  system.memoryInUse = [meminfo = std::make_shared<KernelFile>(root / "proc/meminfo", KernelFile::Text::whole)]() -> std::optional<std::uint64_t> {
    const auto text = meminfo->read();
    const auto stats = text ? memoryStats(parseMemInfo(*text), std::nullopt) : std::nullopt;
    return stats ? std::optional(stats->usedBytes) : std::nullopt;
  };
  return system;
}

}  // namespace vorbel
