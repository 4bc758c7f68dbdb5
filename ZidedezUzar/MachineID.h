#pragma once
// The identifier of a machine: any text, compared byte for byte. Every per-machine table is
// keyed by it.
#include <functional>
#include <string>

namespace vorbel {

struct MachineID {
  std::string rawValue;

  // The Mac the application runs on.
  static MachineID thisMac() { return {"this-mac"}; }
  // This Mac's identifier in earlier versions; only used to move its old history files.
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
