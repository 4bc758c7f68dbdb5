/*
 * Decides from the build's token and the run's arguments whether usage sharing is possible.
 */
#include "MonitorModel/UsageSharing.h"

#include "MonitorModel/CheckRun.h"
#include "Platform/Base/TextTransform.h"

namespace vorbel::UsageSharing {

bool isConfigured(const std::optional<std::string>& token,
                  const std::vector<std::string>& arguments) {
  if (!token) return false;
  const std::string trimmed = trimmedWhitespace(*token);
  // Strictly longer, so the bare prefix with nothing after it does not count.
  return trimmed.size() > projectKeyPrefix.size() && trimmed.starts_with(projectKeyPrefix) &&
         !CheckRun::isCheckRun(arguments);
}

}  // namespace vorbel::UsageSharing
