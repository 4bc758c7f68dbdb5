#pragma once
// The launch arguments as the process received them: the program path first, then the
// arguments in order. Flags are compared whole and with their exact case.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

using LaunchArguments = std::vector<std::string>;

// Whether an argument after the program path is exactly `flag`.
bool hasArgument(const LaunchArguments& arguments, std::string_view flag);

// The argument that follows the first `flag`; none when the flag is absent or last.
std::optional<std::string> argumentAfter(const LaunchArguments& arguments, std::string_view flag);

LaunchArguments launchArguments(int argc, const char* const* argv);

}  // namespace vorbel
