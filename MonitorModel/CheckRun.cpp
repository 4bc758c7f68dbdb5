/*
 * Scans the launch arguments and stops at the first that marks a check run; an empty list gives
 * false.
 */
#include "MonitorModel/CheckRun.h"

#include <algorithm>

namespace vorbel::CheckRun {
namespace {

constexpr std::string_view selfCheckSuffix = "SelfCheck";

bool marksCheckRun(std::string_view argument) {
  if (argument == exportScreenshotsArgument || argument == exportLiveScreenshotsArgument) {
    return true;
  }
  // The size test comes first so that front() is never called on an empty string.
  return argument.size() > selfCheckSuffix.size() && argument.front() == '-' &&
         argument.ends_with(selfCheckSuffix);
}

}  // namespace

bool isCheckRun(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const std::string& argument) { return marksCheckRun(argument); });
}

}  // namespace vorbel::CheckRun
