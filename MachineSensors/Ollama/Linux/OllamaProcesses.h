#pragma once
// The live process table for local runners on Linux: /proc for processes, sock_diag for their
// sockets.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MachineSensors/Sampling/RunnerProcessSystem.h"

namespace vorbel {

class ProcessListing;

// Parent, short name and start time (microseconds since 1970) from the text of /proc/PID/stat,
// given the boot time in seconds since 1970 and the clock ticks per second. None for a zombie.
std::optional<RunnerProcessInfo> parseRunnerProcessInfo(std::string_view stat, std::uint64_t bootSeconds,
                                                        std::uint64_t ticksPerSecond);
std::optional<RunnerProcessInfo> readRunnerProcessInfo(std::int32_t pid,
                                                       const std::filesystem::path& root = "/");

// A process's arguments from the text of /proc/PID/cmdline (zero-ended strings, argument 0
// first); none for an empty block (a kernel thread or a process that has ended).
std::optional<std::vector<std::string>> parseProcessArguments(std::string_view block);
std::optional<std::vector<std::string>> readProcessArguments(std::int32_t pid,
                                                             const std::filesystem::path& root = "/");

// The executable of a process: its /proc link, else (for another account's process, whose link
// cannot be read) an absolute first argument; none otherwise.
std::optional<std::filesystem::path> processExecutable(std::int32_t pid);

// The uid of the account "ollama" that Ollama's system service runs as, when it exists.
std::optional<std::uint32_t> ollamaServiceUID();

// The processes of the given ones that are named "ollama" (case-blind), with all their
// descendants, each once, in the order given.
std::vector<std::int32_t> ollamaProcessTree(
    const std::vector<std::pair<std::int32_t, RunnerProcessInfo>>& processes);

// The live process-table operations; the pids from `processes` when given (a listing shared
// with the sampler's other readers), else from a walk of their own.
RunnerProcessSystem liveRunnerProcessSystem(std::shared_ptr<ProcessListing> processes = nullptr);

// The environment block of the running Ollama server (the first process of the user's Ollama,
// by pid, that listens on a port), when it can be read; at most 1 MiB.
std::optional<std::string> runningOllamaEnvironment();

}  // namespace vorbel
