/*
 * Copies argv into strings and looks up flags in them, with one search behind both lookups.
 */
#include "Vorbel/Startup/LaunchArguments.h"

#include <algorithm>

namespace vorbel {

namespace {

LaunchArguments::const_iterator findFlag(const LaunchArguments& arguments, std::string_view flag) {
  if (arguments.empty()) return arguments.end();
  // The search starts past the program path, which is never taken for a flag; the empty check
  // above keeps begin() + 1 valid.
  return std::find(arguments.begin() + 1, arguments.end(), flag);
}

}  // namespace

bool hasArgument(const LaunchArguments& arguments, std::string_view flag) {
  return findFlag(arguments, flag) != arguments.end();
}

std::optional<std::string> argumentAfter(const LaunchArguments& arguments, std::string_view flag) {
  auto found = findFlag(arguments, flag);
  if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
  return *(found + 1);
}

LaunchArguments launchArguments(int argc, const char* const* argv) {
  LaunchArguments arguments;
  // A null entry becomes an empty string, because std::string cannot be built from null.
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  return arguments;
}

}  // namespace vorbel
