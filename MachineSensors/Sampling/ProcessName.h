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
// (a program run from a memfd). A short name that is no well-formed UTF-8 or holds control
// characters gives way to the executable's file name; whatever name is chosen, ill-formed bytes
// show as U+FFFD and control characters as spaces. Nothing when nothing names it.
std::optional<std::string> programName(const std::optional<std::string>& shortName,
                                       const std::optional<std::string>& path,
                                       const std::function<std::optional<std::string>()>& firstArgument);

// The file name of the program at `path`, shown as `programName` shows names; none when the
// path names no program file (a memfd).
std::optional<std::string> programFileName(const std::string& path);

}  // namespace vorbel
