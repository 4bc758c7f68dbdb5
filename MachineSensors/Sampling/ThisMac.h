#pragma once
// Who this machine is: its name, a short model and chip line, and its chip profile. Every
// operation reads the system afresh from `root` and always gives an answer.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ZidedezUzar/Board/ChipProfile.h"
#include "ZidedezUzar/Board/MachineInfo.h"

namespace vorbel::ThisMac {

MachineInfo machineInfo(const std::filesystem::path& root = "/");
ChipProfile chipProfile(const std::filesystem::path& root = "/");
// Not read on Linux yet.
std::optional<std::int64_t> gpuCoreCount();

// The processor's brand text trimmed, without a leading "Apple ".
std::string chipName(std::string_view brand);
// The pretty host name, else the static host name; "This computer" when neither is set.
std::string computerName(const std::filesystem::path& root = "/");
// The DMI product name (or the device tree's model); none when missing or blank.
std::optional<std::string> modelName(const std::filesystem::path& root = "/");
// The model up to its first " (" (or "Computer" when there is none), " · ", and the chip name.
std::string detail(const std::optional<std::string>& model, std::string_view chipName);

}  // namespace vorbel::ThisMac
