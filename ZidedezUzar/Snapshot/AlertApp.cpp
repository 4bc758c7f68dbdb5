/*
 * Compares and hashes apps by the normalized form of their texts, so that differently composed but
 * equivalent names meet in the same hash bucket.
 */
#include "ZidedezUzar/Snapshot/AlertApp.h"

#include "Platform/Base/TextCompare.h"

namespace vorbel {

namespace {

// Canonically equivalent texts must compare equal (and hash alike).
std::string comparable(const std::string& text) { return nfcNormalized(text); }

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // Two absent texts are equal; an absent one never equals a present one.
  if (!a || !b) return !a && !b;
  return comparable(*a) == comparable(*b);
}

}  // namespace

bool AlertApp::matches(const ProcessUsage& usage) const {
  // With a bundle identifier the name is ignored here, although operator== compares both.
  if (bundleID) return usage.bundleID && sameText(bundleID, usage.bundleID);
  return !usage.bundleID && comparable(name) == comparable(usage.name);
}

bool AlertApp::operator==(const AlertApp& other) const {
  return comparable(name) == comparable(other.name) && sameText(bundleID, other.bundleID);
}

// Uses the same normalized fields as operator==, so equal apps hash alike.
std::size_t AlertApp::hashValue() const {
  std::size_t seed = std::hash<std::string>{}(comparable(name));
  const auto mix = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
  };
  mix(bundleID.has_value());
  if (bundleID) mix(std::hash<std::string>{}(comparable(*bundleID)));
  return seed;
}

}  // namespace vorbel
