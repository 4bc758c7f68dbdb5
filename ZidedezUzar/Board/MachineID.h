#pragma once
#include <functional>
#include <string>

namespace vorbel {

// A machine's identifier: any text, compared byte for byte, never normalised.
struct MachineID {
  std::string rawValue;

  // This Mac: the live source reports under it.
  static MachineID thisMac() { return {"this-mac"}; }
  // This Mac's identifier in earlier versions; only its history file is moved.
  static MachineID legacyBrambel() { return {"brambel"}; }

  const std::string& description() const { return rawValue; }

  bool operator==(const MachineID&) const = default;
  auto operator<=>(const MachineID&) const = default;
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::MachineID> {
  std::size_t operator()(const vorbel::MachineID& id) const noexcept {
    return std::hash<std::string>{}(id.rawValue);
  }
};
