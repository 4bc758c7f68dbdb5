#pragma once
#include <functional>
#include <optional>
#include <string>

#include "ZidedezUzar/Snapshot/ProcessUsage.h"

namespace vorbel {

// An app as the list of running apps and the alert rules name it. An app with a bundle
// identifier is that identifier alone; one without is its name among apps without one.
// Names and identifiers compare as text: canonically equivalent texts are equal.
struct AlertApp {
  std::string name;
  std::optional<std::string> bundleID;

  static AlertApp of(const ProcessUsage& usage) { return {usage.name, usage.bundleID}; }

  bool matches(const ProcessUsage& usage) const;

  bool operator==(const AlertApp& other) const;
  // Covers the name, whether there is a bundle identifier, then the identifier.
  std::size_t hashValue() const;
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::AlertApp> {
  std::size_t operator()(const vorbel::AlertApp& app) const noexcept { return app.hashValue(); }
};
