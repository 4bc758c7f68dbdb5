#pragma once
// The small vocabulary of AI coding tools and terminals that process grouping and the
// leftover tracker share, and the rule that finds each process's root.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "MachineSensors/Sampling/ProcessSample.h"

namespace vorbel {

const std::set<std::string, std::less<>>& codingToolNames();  // "claude", "codex", "opencode"
// Folder names (lower case) that mark a tool's files, to the tool.
const std::vector<std::pair<std::string, std::string>>& codingToolMarkers();
// The desktop entry ids of terminal applications.
const std::set<std::string, std::less<>>& terminalBundleIDs();

// The tool a process is the root of: its name, else its executable's file name, when that is
// a tool's name (lower-cased).
std::optional<std::string> codingTool(const std::string& name,
                                      const std::optional<std::string>& executablePath);
// The tool a left-behind process belongs to: its file name, else the outermost marker folder.
std::optional<std::string> codingTool(const std::optional<std::string>& executablePath);

// Each sampled pid to the pid of its root process.
using ProcessRoots = std::unordered_map<std::int32_t, std::int32_t>;
ProcessRoots processRoots(const std::vector<ProcessSample>& samples);

}  // namespace vorbel
