/*
 * Decides from outside evidence whether a running engine can be ruled out as one that sleeps, with
 * the costly step last. confirmsNeverSleeps goes from the pid to the executable's path, the
 * process environment, the two configuration files and finally engineDefault, which may run the
 * program for its help text. A step that fails or stays unclear answers false. The one shared
 * state is a cache of answers by path, guarded by a mutex and valid only while the file's identity
 * is unchanged.
 */
#include "MachineSensors/Ollama/OllamaEngineDefault.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "MachineSensors/LocalServers/PrintableText.h"
#include "MachineSensors/Ollama/ExecutableTrust.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Ollama/Linux/ProgramRun.h"
#include "Platform/Base/Log.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSystemConfig = "/etc/llama.cpp/config.ini";

// Gives the unit that process start times use here, so the two compare directly. Nanoseconds are
// cut off: 5 s and 1,999 ns become 5,000,001.
std::int64_t micros(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000 + time.tv_nsec / 1000;
}

// Takes the home from the account database, not from this process's own HOME, because the result
// is what the engine's HOME is measured against.
std::optional<std::string> userHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may answer -1 for "no fixed limit", which would turn into a huge size when cast; the
  // minimum of 1024 prevents that.
  std::vector<char> buffer(static_cast<std::size_t>(std::max(size, 1024L)));
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_dir) {
    return std::nullopt;
  }
  // Copied because pw_dir points into the buffer, which ends with this function.
  std::string home = result->pw_dir;
  if (home.empty() || !isPrintableText(home)) return std::nullopt;
  return home;
}

// The option column of a help line: up to the first two spaces in a row.
bool listsSleepOption(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos || line[first] != '-') return false;
  line = line.substr(first);
  // Cutting off the description means that an option merely mentioned in another option's text
  // does not count. "-x, --sleep-idle-seconds N  text" leaves "-x, --sleep-idle-seconds N", whose
  // pieces are "-x", an empty one, the option and "N".
  line = line.substr(0, line.find("  "));
  std::size_t start = 0;
  // A separator at the very end makes start equal to the size, which substr still accepts; one
  // further and it would throw.
  while (start <= line.size()) {
    const std::size_t end = line.find_first_of(", ", start);
    if (line.substr(start, end - start) == "--sleep-idle-seconds") return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  // Blank text has to leave here, since substr would throw on npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::optional<OllamaEngineDefault::FileID> OllamaEngineDefault::FileID::of(const fs::path& path) {
  struct stat info {};
  // Refusing times before 1970 also lets callers cast the change time to an unsigned number.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_ctim.tv_sec < 0) return std::nullopt;
  // The change time is part of the identity because a program can set the modification time back,
  // and doing so updates the change time.
  return FileID{static_cast<std::int32_t>(info.st_dev), info.st_ino, info.st_size, info.st_mtim.tv_sec,
                info.st_mtim.tv_nsec, micros(info.st_ctim)};
}

OllamaEngineDefault& OllamaEngineDefault::shared() {
  static OllamaEngineDefault check([](const fs::path& path) { return isTrustedExecutable(path, ::getuid()); },
                                   &OllamaEngineDefault::runHelp);
  return check;
}

bool OllamaEngineDefault::isOllamaEnginePath(const fs::path& executable) {
  if (!executable.is_absolute() || executable.filename() != "llama-server") return false;
  // Compares whole folder names at any depth: /usr/lib/ollama/x/llama-server matches,
  // /opt/ollama-old/llama-server does not.
  for (fs::path folder = executable.parent_path(); folder != folder.root_path(); folder = folder.parent_path()) {
    if (folder.filename() == "ollama") return true;
  }
  return false;
}

bool OllamaEngineDefault::environmentConfirms(std::string_view block, std::string_view home) {
  // Stays empty when there is no HOME entry, which counts as a mismatch at the end. A match is
  // only noted, not returned, because a later entry can still refuse.
  std::optional<bool> homeMatches;
  while (!block.empty()) {
    const std::size_t end = block.find('\0');
    if (end == std::string_view::npos) return false;  // an entry without its zero byte
    const std::string_view entry = block.substr(0, end);
    block.remove_prefix(end + 1);
    if (entry.empty()) break;
    if (entry.starts_with("XDG_CONFIG_HOME=") || entry.starts_with("LLAMA_ARG_")) return false;
    if (entry.starts_with("HOME=")) homeMatches = entry.substr(5) == home;
  }
  return homeMatches.value_or(false);
}

bool OllamaEngineDefault::configAbsent(const fs::path& path, std::uint64_t startedAt) {
  struct stat info {};
  // Only ENOENT proves absence; with another error, such as a denied permission, the file might
  // exist. lstat makes a dangling link count as present.
  if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return false;
  // Adding or removing a name updates the folder's change time, so an older time shows that the
  // missing name was already missing at the start. If /etc exists without llama.cpp, /etc is the
  // folder judged: changed at 100 with a start at 200 passes, changed at 250 fails, whatever the
  // change was.
  for (fs::path folder = path.parent_path();; folder = folder.parent_path()) {
    if (::lstat(folder.c_str(), &info) == 0) {
      return S_ISDIR(info.st_mode) && info.st_ctim.tv_sec >= 0 &&
             static_cast<std::uint64_t>(micros(info.st_ctim)) < startedAt;
    }
    // The root is its own parent, so the climb has to stop there.
    if (errno != ENOENT || folder == folder.root_path()) return false;
  }
}

std::optional<std::string> OllamaEngineDefault::defaultSleepValue(std::string_view helpText) {
  const auto all = splitText(helpText, '\n');
  std::optional<std::size_t> listed;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!listsSleepOption(all[i])) continue;
    if (listed) return std::nullopt;  // listed twice
    listed = i;
  }
  if (!listed) return std::nullopt;
  // Help texts wrap, so the lines that follow are joined before the search. The added space also
  // completes "(default: " when the line broke right after the colon.
  std::string joined(all[*listed]);
  for (std::size_t i = *listed + 1; i < all.size(); ++i) {
    const std::string_view line = all[i];
    if (line.empty() || line.starts_with('-')) break;
    joined += " ";
    joined += line;
  }
  const std::size_t at = joined.find("(default: ");
  if (at == std::string::npos) return std::nullopt;
  const std::string_view rest = std::string_view(joined).substr(at + 10);
  // The value ends at the first semicolon or bracket: "(default: -1; -1 = disabled)" gives "-1".
  return std::string(trimmed(rest.substr(0, rest.find_first_of(";)"))));
}

std::optional<std::string> OllamaEngineDefault::runHelp(const fs::path& executable) {
  ProgramRun run;
  run.path = executable.string();
  run.arguments = {"--help"};
  // Nothing set in this process's environment can then influence the default that the engine
  // prints.
  run.environment = std::vector<std::string>{};
  run.timeLimit = std::chrono::seconds(2);
  run.outputCap = 1'048'576;
  const auto result = runProgram(run);
  if (!result || !result->succeeded() || !isValidUTF8(result->output)) return std::nullopt;
  return result->output;
}

bool OllamaEngineDefault::engineDefault(const fs::path& executable, std::uint64_t startedAt) {
  const auto before = FileID::of(executable);
  // A file changed at or after the start may not be the program that is running, so its help text
  // would prove nothing about the process.
  if (!before || before->changedMicros < 0 || static_cast<std::uint64_t>(before->changedMicros) >= startedAt) {
    return false;
  }
  {
    // Held only for the lookup, since the help run can take seconds. Two threads may therefore
    // work out the same answer at once, and the later one is stored.
    std::lock_guard lock(mutex_);
    const auto cached = cache_.find(executable.string());
    if (cached != cache_.end() && cached->second.first == *before) return cached->second.second;
  }
  bool answer = false;
  if (trusted_(executable)) {
    // A help text without a usable default compares unequal to "-1" and so leaves the answer
    // false.
    if (const auto help = help_(executable)) answer = defaultSleepValue(*help) == "-1";
  }
  // The trust check and the run both used the path, so the answer counts only if the same file was
  // there before and after. A file swapped in between gives false and nothing is cached.
  const auto after = FileID::of(executable);
  if (!after || *after != *before) return false;
  {
    std::lock_guard lock(mutex_);
    cache_[executable.string()] = {*before, answer};
  }
  // Reached only for a newly worked out answer; a cached false returns earlier, which keeps the
  // notice from repeating at every poll.
  if (!answer) {
    static const Logger log("OllamaEngineDefault");
    log.notice("Ollama's engine does not confirm it never sleeps; Speed stays off for it");
  }
  return answer;
}

bool OllamaEngineDefault::confirmsNeverSleeps(std::int32_t pid, std::uint64_t startedAt) {
  const auto executable = processExecutable(pid);
  if (!executable || !isOllamaEnginePath(*executable)) return false;
  std::error_code error;
  const auto environment = readSmallFile(fs::path("/proc") / std::to_string(pid) / "environ", 1'048'576,
                                         SymlinkPolicy::refuse, error);
  const auto home = userHome();
  if (!environment || !home || !environmentConfirms(*environment, *home)) return false;
  // The second path is the right one only because environmentConfirms has just tied the engine's
  // HOME to this home and ruled out XDG_CONFIG_HOME.
  if (!configAbsent(fs::path(kSystemConfig), startedAt) ||
      !configAbsent(fs::path(*home) / ".config/llama.cpp/config.ini", startedAt)) {
    return false;
  }
  return engineDefault(*executable, startedAt);
}

std::vector<std::string> sleepIdleValues(const std::vector<std::string>& arguments) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    if (!argument.starts_with("--")) continue;
    // Changes a copy, so a value in the next argument is taken as it was written. That next
    // argument is still visited by the loop, but "-1" or "60" does not start with two dashes and
    // is passed over.
    std::replace(argument.begin(), argument.end(), '_', '-');
    if (argument == "--sleep-idle-seconds") {
      values.push_back(i + 1 < arguments.size() ? arguments[i + 1] : std::string());
    } else if (argument.starts_with("--sleep-idle-seconds=")) {
      // 21 is the length of "--sleep-idle-seconds=", so "--sleep_idle_seconds=-1" gives "-1".
      values.push_back(argument.substr(21));
    }
  }
  return values;
}

}  // namespace vorbel
