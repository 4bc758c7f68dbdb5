#pragma once
// The app-group container the application shares with its widget host: found only when the
// installed entitlements file lists the group, at "$XDG_DATA_HOME/app-groups/<group id>".
#include "ZidedezUzar/WidgetFeed/SharedSnapshotStore.h"

#include <filesystem>
#include <optional>

namespace vorbel {

// "vorbel.entitlements.json" in the installed data folder beside the program ("../share/vorbel").
std::filesystem::path entitlementsFile(const std::filesystem::path& programFolder);
// The store of the container, or none without the entitlement or a home. With `create` (the
// app), the container is made (mode 0700) when missing, and the reason for none is logged.
std::optional<SharedSnapshotStore> appGroupStore(const std::filesystem::path& programFolder, bool create);

}  // namespace vorbel
