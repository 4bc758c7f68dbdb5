/*
 * Builds a row's identifier and its joined wording.
 */
#include "ZidedezUzar/Snapshot/SleepHolds.h"

namespace vorbel {

std::string SleepHolds::Row::id() const {
  if (bundleID) return *bundleID;
  // The pid keeps apart same-named apps without a bundle identifier.
  return name + "#" + std::to_string(pid);
}

std::string SleepHolds::Row::words() const {
  std::string text;
  for (Kind kind : kinds) {
    if (!text.empty()) text += ", ";
    text += SleepHolds::words(kind);
  }
  return text;
}

}  // namespace vorbel
