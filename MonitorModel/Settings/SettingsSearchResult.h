#pragma once
// One search hit: the entry and its title cut in three for highlighting. A title hit keeps the
// title's own letters in `match`; a subtitle or keyword hit has the whole title in `before`.
#include <string>

#include "MonitorModel/Settings/SettingsEntry.h"

namespace vorbel {

struct SettingsSearchResult {
  SettingsEntry entry;
  std::string before;
  std::string match;
  std::string after;

  const std::string& id() const { return entry.id; }
  bool operator==(const SettingsSearchResult&) const = default;
};

}  // namespace vorbel
