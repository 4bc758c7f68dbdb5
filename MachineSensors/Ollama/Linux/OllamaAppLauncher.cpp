/*
 * Finds a way to start the application and hands the start to a system tool, gio for a desktop
 * entry or systemctl for a user unit. The folders are worked out from the environment once, when
 * the launcher is made, and searched again on each open. Both tools run through the `run` member,
 * so another function can stand in for the real program runner.
 */
#include "MachineSensors/Ollama/Linux/OllamaAppLauncher.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "Platform/Base/Log.h"

namespace vorbel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kGio = "/usr/bin/gio";
constexpr std::string_view kSystemctl = "/usr/bin/systemctl";

const Logger& log() {
  static const Logger logger("ollama");
  return logger;
}

// A desktop file id: letters, digits, ".", "_" and "-" only, so it never names another folder.
bool isPlainName(std::string_view name) {
  // Refusing a leading dot rules out "..", and also hidden files.
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// An unset variable and an empty one both give "", which is what lets the callers apply one
// default for the two cases.
std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool succeeded(const std::optional<ProgramResult>& result) { return result && result->succeeded(); }

ProgramRun program(std::string_view path, std::vector<std::string> arguments) {
  ProgramRun run;
  run.path = std::string(path);
  run.arguments = std::move(arguments);
  run.timeLimit = std::chrono::seconds(5);
  run.outputCap = 65'536;
  return run;
}

}  // namespace

OllamaAppLauncher OllamaAppLauncher::live() {
  OllamaAppLauncher launcher;
  std::string dataHome = environmentValue("XDG_DATA_HOME");
  const std::string home = environmentValue("HOME");
  // The default under HOME applies only when XDG_DATA_HOME is unset or empty. A relative value is
  // dropped by the next line without falling back.
  if (dataHome.empty() && !home.empty()) dataHome = home + "/.local/share";
  if (!dataHome.empty() && dataHome.front() == '/') launcher.applicationFolders.push_back(fs::path(dataHome) / "applications");
  std::string dataDirs = environmentValue("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
  std::size_t from = 0;
  // For "/usr/local/share:/usr/share", 27 characters long, the first colon is at 16 and the next
  // search starts at 17. No further colon is found, so the end becomes 27, the last folder is cut,
  // and `from` turns 28, which ends the loop.
  while (from <= dataDirs.size()) {
    const std::size_t colon = std::min(dataDirs.find(':', from), dataDirs.size());
    const std::string folder = dataDirs.substr(from, colon - from);
    if (!folder.empty() && folder.front() == '/') launcher.applicationFolders.push_back(fs::path(folder) / "applications");
    from = colon + 1;
  }
  return launcher;
}

std::optional<fs::path> OllamaAppLauncher::desktopEntry(std::string_view identifier) const {
  std::vector<std::string> names{"ollama.desktop"};
  // The entry named after the identifier is tried before the general one. An identifier that is
  // not a plain name is left out, and the general name is still looked for.
  if (isPlainName(identifier)) names.insert(names.begin(), std::string(identifier) + ".desktop");
  // Folders are the outer loop, so "ollama.desktop" in an earlier folder wins over an entry named
  // after the identifier in a later one.
  for (const fs::path& folder : applicationFolders) {
    for (const std::string& name : names) {
      std::error_code error;
      const fs::path entry = folder / name;
      if (fs::is_regular_file(entry, error)) return entry;
    }
  }
  return std::nullopt;
}

OllamaLaunchResult OllamaAppLauncher::open(std::string_view identifier) const {
  if (const auto entry = desktopEntry(identifier)) {
    if (succeeded(run(program(kGio, {"launch", entry->string()})))) return OllamaLaunchResult::started;
    log().error("Open Ollama failed: {} could not be launched", entry->string());
    // A desktop entry that fails to launch ends the attempt; the user unit is not tried after it.
    return OllamaLaunchResult::failedToStart;
  }
  const std::string unit(unitName);
  // `systemctl cat` fails for a unit that does not exist, which separates "not installed" from
  // "did not start".
  if (succeeded(run(program(kSystemctl, {"--user", "cat", unit})))) {
    if (succeeded(run(program(kSystemctl, {"--user", "start", "--no-block", unit})))) return OllamaLaunchResult::started;
    log().error("Open Ollama failed: the user unit {} did not start", unit);
    return OllamaLaunchResult::failedToStart;
  }
  log().error("Open Ollama: no app with bundle id {}", identifier);
  return OllamaLaunchResult::notInstalled;
}

OllamaLaunchResult openOllamaApp(std::string_view identifier) { return OllamaAppLauncher::live().open(identifier); }

}  // namespace vorbel
