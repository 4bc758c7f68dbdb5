#pragma once
// The identifiers under which the program is known: settings domains, the shared container of
// the app and its widgets, and the log subsystem.
#include <string_view>

namespace vorbel::AppIdentity {

inline constexpr std::string_view teamID = "Z3KQ9TXV5H";
inline constexpr std::string_view bundleID = "com.kelmora.vorbel";
inline constexpr std::string_view appGroupID = "Z3KQ9TXV5H.com.kelmora.vorbel";
inline constexpr std::string_view logSubsystem = "com.kelmora.vorbel";
// The settings domain of the product's earlier name, copied once into the current one.
inline constexpr std::string_view legacyBundleID = "com.kelmora.vorbel-set";

}  // namespace vorbel::AppIdentity
