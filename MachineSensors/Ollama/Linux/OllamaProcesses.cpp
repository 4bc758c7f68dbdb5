/*
 * Reads process facts from /proc and wires them, together with socket and name lookups, into the
 * function tables that runner discovery and the loopback identity checks call. Parsing is kept
 * apart from reading, so the parsers work on plain text. A process may end between two reads, so a
 * read that fails gives an empty result instead of an error. The last function uses both tables to
 * find a listening server process and return its environment.
 */
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "MachineSensors/LocalServers/Linux/ProcessNames.h"
#include "MachineSensors/LocalServers/Linux/ProcessSockets.h"
#include "MachineSensors/Ollama/ExecutableTrust.h"
#include "MachineSensors/Ollama/LoopbackIdentity.h"
#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "MachineSensors/Sampling/Linux/ProcessListing.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

std::uint64_t bootSeconds(const fs::path& root) {
  const auto text = readKernelText(root / "proc" / "stat");
  // 0 stands for an unknown boot time; start times then count from boot instead of from the Unix
  // epoch.
  return text ? KernelText::keyedNumber(*text, "btime ").value_or(0) : 0;
}

std::uint64_t ticksPerSecond() {
  const long hz = ::sysconf(_SC_CLK_TCK);
  return hz > 0 ? static_cast<std::uint64_t>(hz) : 100;
}

// The sockets of a process that a check needs (see LoopbackIdentity::sockets): through its
// descriptors, or, for a process of another account whose descriptors cannot be listed, every
// such socket of that account. Listeners and a single connection are all a check looks at, and
// both are far cheaper to ask for than every socket of the machine.
std::vector<TcpSocket> liveSockets(std::int32_t pid, int port, std::uint16_t peerPort) {
  // No peer port means the caller wants listeners; otherwise just the connection between the two
  // ports is read. The clamp keeps an out-of-range port from wrapping when it is narrowed to 16
  // bits.
  const auto all = peerPort == 0 ? readSocketTable(pid, TcpStates::listening)
                                 : readConnectionTable(pid, static_cast<std::uint16_t>(std::clamp(port, 0, 65535)), peerPort);
  if (!all) return {};
  if (auto held = socketsOf(pid, *all)) return std::move(*held);
  std::vector<TcpSocket> held;
  const auto owner = processOwner(pid);
  // For a process of this same account the uid says too little: it would credit the process with
  // the sockets of the user's other programs. So nothing is returned.
  if (!owner || owner->uids.empty() || owner->uids.front() == ::getuid()) return {};
  for (const TcpSocket& socket : *all) {
    if (socket.uid == owner->uids.front()) held.push_back(socket);
  }
  return held;
}

}  // namespace

std::optional<RunnerProcessInfo> parseRunnerProcessInfo(std::string_view stat, std::uint64_t bootSeconds,
                                                        std::uint64_t ticksPerSecond) {
  // "pid (name) state ppid ...": the name may hold anything, so it ends at the last ")".
  const std::size_t open = stat.find('(');
  // For "42 (a) b) S 1 ..." the first "(" and the last ")" give the name "a) b", and the fields
  // after it still line up.
  const std::size_t close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
      ticksPerSecond == 0) {
    return std::nullopt;
  }
  RunnerProcessInfo info;
  info.name = std::string(stat.substr(open + 1, close - open - 1));
  std::string_view rest = stat.substr(close + 1);
  std::optional<std::uint64_t> parent, start;
  // Pid and name are fields 1 and 2, so counting starts at 3, the state. Field 4 is the parent and
  // field 22 the start time in clock ticks since boot; a text that ends before field 22 is
  // refused.
  for (int field = 3; field <= 22; ++field) {
    const std::string_view word = KernelText::nextWord(rest);
    if (word.empty()) return std::nullopt;
    // A zombie (or a dead process) has ended; only its table entry waits for its parent.
    if (field == 3 && (word == "Z" || word == "X")) return std::nullopt;
    if (field == 4) parent = KernelText::unsignedNumber(word);
    if (field == 22) start = KernelText::unsignedNumber(word);
  }
  // Limiting the boot time here and `sinceBoot` below to half the 64-bit range each means that
  // their sum cannot overflow.
  if (!parent || !start || *parent > INT32_MAX || bootSeconds > UINT64_MAX / 2'000'000) return std::nullopt;
  info.parent = static_cast<std::int32_t>(*parent);
  // Whole seconds and leftover ticks are converted apart, which keeps the fraction and the
  // products smaller. At 100 ticks a second, 12345 ticks are 123 seconds and 45 ticks, so
  // 123,000,000 + 450,000 microseconds.
  const std::uint64_t sinceBoot =
      *start / ticksPerSecond * 1'000'000 + *start % ticksPerSecond * 1'000'000 / ticksPerSecond;
  if (sinceBoot > UINT64_MAX / 2) return std::nullopt;
  info.startedAt = bootSeconds * 1'000'000 + sinceBoot;
  return info;
}

std::optional<RunnerProcessInfo> readRunnerProcessInfo(std::int32_t pid, const fs::path& root) {
  if (pid <= 0) return std::nullopt;
  static const std::uint64_t boot = bootSeconds(root);
  const auto text = readKernelText(root / "proc" / std::to_string(pid) / "stat");
  if (!text) return std::nullopt;
  return parseRunnerProcessInfo(*text, root == "/" ? boot : bootSeconds(root), ticksPerSecond());
}

std::optional<std::vector<std::string>> parseProcessArguments(std::string_view block) {
  // Kernel threads have an empty command line, so they give no arguments at all, not an empty
  // list.
  if (block.empty()) return std::nullopt;
  // The final NUL ends the last argument and does not begin another, so it goes before the split:
  // "ollama", NUL, "serve", NUL gives two arguments.
  if (block.back() == '\0') block.remove_suffix(1);
  std::vector<std::string> arguments;
  for (const std::string_view argument : splitText(block, '\0')) arguments.emplace_back(argument);
  return arguments;
}

std::optional<std::vector<std::string>> readProcessArguments(std::int32_t pid, const fs::path& root) {
  if (pid <= 0) return std::nullopt;
  std::error_code error;
  // Longer command lines exist, but not among the options a runner is started with.
  const auto block = readSmallFile(root / "proc" / std::to_string(pid) / "cmdline", 1 << 20, SymlinkPolicy::follow, error);
  if (!block) return std::nullopt;
  return parseProcessArguments(*block);
}

std::optional<fs::path> processExecutable(std::int32_t pid) {
  const fs::path folder = fs::path("/proc") / std::to_string(pid);
  std::error_code error;
  // The kernel refuses this link for most processes of other accounts. The first command-line
  // argument is then used instead, and only if it is an absolute path.
  fs::path target = fs::read_symlink(folder / "exe", error);
  if (!error && target.is_absolute()) {
    std::string text = target.string();
    // The kernel adds this suffix when the file has been removed. The function ends here without
    // trying the command line, which could name a newer file at the same path.
    if (text.ends_with(" (deleted)")) return std::nullopt;  // replaced since it started
    return target;
  }
  const auto arguments = readKernelText(folder / "cmdline");
  if (!arguments) return std::nullopt;
  const std::string first = arguments->substr(0, arguments->find('\0'));
  if (!first.starts_with('/')) return std::nullopt;
  return fs::path(first);
}

std::optional<std::uint32_t> ollamaServiceUID() {
  const auto result = ProcessFilter::lookUpUser("ollama");
  // The lookup can end in other ways than a found user; those all give no uid here.
  if (const auto* found = std::get_if<ProcessFilter::Found>(&result)) return found->uid;
  return std::nullopt;
}

std::vector<std::int32_t> ollamaProcessTree(
    const std::vector<std::pair<std::int32_t, RunnerProcessInfo>>& processes) {
  std::set<std::int32_t> inTree;
  for (const auto& [pid, info] : processes) {
    if (asciiLowercased(info.name) == "ollama") inTree.insert(pid);
  }
  // Descendants: repeat until no process joins (each pass adds the next generation).
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, info] : processes) {
      // The assignment runs only when a pid joins, so a later process cannot reset `grew` within
      // the pass. With 12 (parent 11), 11 (parent 10) and the root 10 listed in that order, 11
      // joins in the first pass, 12 in the second, and the third ends the loop.
      if (!inTree.contains(pid) && inTree.contains(info.parent)) grew = inTree.insert(pid).second;
    }
  }
  std::vector<std::int32_t> ordered;
  // Walks the input again because the set is sorted by pid, while the result keeps the caller's
  // order, with each pid once.
  for (const auto& [pid, info] : processes) {
    if (inTree.contains(pid) && std::find(ordered.begin(), ordered.end(), pid) == ordered.end()) {
      ordered.push_back(pid);
    }
  }
  return ordered;
}

RunnerProcessSystem liveRunnerProcessSystem(std::shared_ptr<ProcessListing> processes) {
  RunnerProcessSystem system;
  // Names and listing share the kept name files, so that a listing closes those of ended processes.
  auto names = std::make_shared<ProcessNames>(DescriptorBudget::shared());
  if (processes) {
    // The lambdas hold shared pointers, so the name cache and the listing live as long as a copy
    // of the returned system does.
    system.listPIDs = [names, processes] {
      std::vector<std::int32_t> pids = processes->pids();
      names->keepOnly(pids);
      return pids;
    };
  } else {
    system.listPIDs = [names] { return names->listPIDs(); };
  }
  system.owners = [](std::int32_t pid) { return processOwner(pid); };
  system.name = [names](std::int32_t pid) { return names->name(pid); };
  system.nameMark = [names](std::int32_t pid) { return names->mark(pid); };
  // The uid argument is not used; the facts come from the pid alone.
  system.info = [](std::int32_t pid, std::uint32_t) { return readRunnerProcessInfo(pid); };
  system.listeners = [](std::int32_t pid) { return listeningSocketsOf(pid); };
  system.arguments = [](std::int32_t pid) { return readProcessArguments(pid); };
  return system;
}

LoopbackIdentity LoopbackIdentity::live() {
  // Resolved on the first call and kept for the life of the program, while the service account is
  // looked up again on each call.
  static const std::optional<std::set<std::uint32_t>> excluded = [] {
    ProcessFilter filter = ProcessFilter::standard();
    filter.resolveExcludedUIDs();
    return filter.excludedUIDs;
  }();
  LoopbackIdentity identity;
  identity.currentUID = ::getuid();
  identity.excludedUIDs = excluded;
  identity.serviceUID = ollamaServiceUID();
  identity.owners = [](std::int32_t pid) { return processOwner(pid); };
  identity.info = [](std::int32_t pid) { return readRunnerProcessInfo(pid); };
  identity.sockets = liveSockets;
  // The clamp matters for the narrowing: 70000 would otherwise wrap to 4464 and ask about another
  // port.
  identity.serverEnds = [](int port, std::uint16_t peerPort) {
    return readLoopbackConnection(static_cast<std::uint16_t>(std::clamp(port, 0, 65535)), peerPort);
  };
  // The uid is copied into the lambda, because `identity` is a local that the lambda may outlive.
  identity.executableTrusted = [uid = identity.currentUID](std::int32_t pid) {
    const auto executable = processExecutable(pid);
    return executable && isTrustedExecutable(*executable, uid);
  };
  return identity;
}

std::optional<std::string> runningOllamaEnvironment() {
  const LoopbackIdentity identity = LoopbackIdentity::live();
  const RunnerProcessSystem system = liveRunnerProcessSystem();
  const std::vector<std::int32_t> pids = system.listPIDs();
  // Ends early when no pid can carry the name, before the details of the processes are gathered.
  if (!system.mayBeNamed(pids, "ollama")) return std::nullopt;
  const auto processes = system.processes(pids, identity.excludedUIDs);
  for (const auto& [pid, info] : processes) {
    // The name alone also matches a command-line client, so a process must hold a listening socket
    // to count as a server.
    if (asciiLowercased(info.name) != "ollama" || system.listeners(pid).empty()) continue;
    std::error_code error;
    auto block = readSmallFile(fs::path("/proc") / std::to_string(pid) / "environ", 1'048'576,
                               SymlinkPolicy::refuse, error);
    // The block is returned raw, as NUL-separated NAME=value entries. When it cannot be read, the
    // search goes on with the next process.
    if (block) return block;
  }
  return std::nullopt;
}

}  // namespace vorbel
