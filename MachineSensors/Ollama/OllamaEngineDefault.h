#pragma once
// Whether an engine that Ollama started, given no sleep setting on its command line, is sure
// never to unload its model when idle. Confirmed only when the engine is the llama-server that
// ships with Ollama and passes the ownership check (Linux has no code signature to check), runs
// with the user's own home and no environment override, no llama.cpp configuration file can
// have been in force when it started, and its own help text gives "-1" as the sleep setting's
// default. In every other case the engine counts as one that may sleep.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

class OllamaEngineDefault {
 public:
  // The identity of an executable file; a replaced or updated file has another.
  struct FileID {
    std::int32_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanos = 0;
    std::int64_t changedMicros = 0;  // status change, microseconds since 1970

    // Of a regular file (not followed through a link); none otherwise.
    static std::optional<FileID> of(const std::filesystem::path& path);
    bool operator==(const FileID&) const = default;
  };

  // Whether the executable is trusted, and its help text; replaceable in tests.
  using TrustCheck = std::function<bool(const std::filesystem::path&)>;
  using HelpRun = std::function<std::optional<std::string>(const std::filesystem::path&)>;

  OllamaEngineDefault(TrustCheck trusted, HelpRun help) : trusted_(std::move(trusted)), help_(std::move(help)) {}

  static OllamaEngineDefault& shared();

  // The whole check for a running engine (its pid and start time in microseconds since 1970).
  bool confirmsNeverSleeps(std::int32_t pid, std::uint64_t startedAt);

  // The cached part: the executable is trusted and its help text gives "-1" as the default.
  // Worked out once per executable identity; a file changed since the engine started is not.
  bool engineDefault(const std::filesystem::path& executable, std::uint64_t startedAt);

  // The executable is a llama-server shipped in one of Ollama's folders.
  static bool isOllamaEnginePath(const std::filesystem::path& executable);
  // The environment block ("NAME=value" entries ended by zero bytes) keeps HOME at the user's
  // home and sets neither XDG_CONFIG_HOME nor any LLAMA_ARG_ variable.
  static bool environmentConfirms(std::string_view block, std::string_view home);
  // The file does not exist, and the nearest existing folder above it last changed before the
  // start time, so the file cannot have existed then either.
  static bool configAbsent(const std::filesystem::path& path, std::uint64_t startedAt);
  // The default that the help text gives for --sleep-idle-seconds; none unless exactly one
  // option line names it.
  static std::optional<std::string> defaultSleepValue(std::string_view helpText);
  // The engine's own help text: run with "--help" alone, an empty environment, from "/",
  // killed after 2 seconds; kept only after a clean exit with at most 1 MiB of UTF-8.
  static std::optional<std::string> runHelp(const std::filesystem::path& executable);

 private:
  TrustCheck trusted_;
  HelpRun help_;
  std::mutex mutex_;
  std::map<std::string, std::pair<FileID, bool>> cache_;
};

// The values given to the sleep setting in a command line, in order ("--sleep-idle-seconds 60",
// "--sleep_idle_seconds=-1"; a missing value at the end gives an empty text).
std::vector<std::string> sleepIdleValues(const std::vector<std::string>& arguments);

}  // namespace vorbel
