#pragma once
// Whether usage sharing can be on at all in this build and run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel::UsageSharing {

// The analytics vendor's project keys begin with this.
inline constexpr std::string_view projectKeyPrefix = "phc_";

// True when the build's token, trimmed of white space, is a project key longer than its
// prefix and the run is not a check run.
bool isConfigured(const std::optional<std::string>& token, const std::vector<std::string>& arguments);

}  // namespace vorbel::UsageSharing
