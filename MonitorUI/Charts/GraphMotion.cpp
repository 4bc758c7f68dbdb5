/*
 * Looks for the switch-off argument among the process's own launch arguments, read from the
 * kernel's process file and split at NUL bytes, and keeps the answer for the life of the process.
 */
#include "MonitorUI/Charts/GraphMotion.h"

#include "Platform/Base/SafeFiles.h"

#include <algorithm>

namespace vorbel {

namespace GraphMotion {

namespace {

// The arguments the process was started with, as the kernel keeps them (NUL-separated).
std::vector<std::string> processArguments() {
  std::error_code error;
  const auto text = readSmallFile("/proc/self/cmdline", 1 << 20, SymlinkPolicy::follow, error);
  std::vector<std::string> arguments;
  // Without a readable file the list is empty, which leaves motion on.
  if (!text) return arguments;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const auto end = rest.find('\0');
    arguments.emplace_back(rest.substr(0, end));
    // A last piece without a closing NUL has been added by now, and npos + 1 would wrap to 0 and
    // never shorten the rest.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return arguments;
}

}  // namespace

bool isOn(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), offArgument) == arguments.end();
}

bool isOn() {
  static const bool on = isOn(processArguments());
  return on;
}

}  // namespace GraphMotion

}  // namespace vorbel
