#pragma once
// The name a process is shown under, wherever the app lists processes (the app list, alerts,
// the apps keeping the machine awake): one rule, so a process reads the same in each.
#include <functional>
#include <optional>
#include <string>

namespace vorbel {

// A process name cut at the kernel's 15 characters is replaced by the executable's file name
// when that begins with it.
std::string fullProcessName(const std::string& name, const std::optional<std::string>& path);

// The name of a process from its kernel short name and executable path (either may be missing),
// asking `firstArgument` for the name it was started under only when neither names a program
// (a program run from a memfd). Nothing when nothing names it.
std::optional<std::string> programName(const std::optional<std::string>& shortName,
                                       const std::optional<std::string>& path,
                                       const std::function<std::optional<std::string>()>& firstArgument);

}  // namespace vorbel
