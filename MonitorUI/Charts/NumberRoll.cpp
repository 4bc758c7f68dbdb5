/*
 * Pairs equal characters of two texts by their distance from the end.
 */
#include "MonitorUI/Charts/NumberRoll.h"

namespace vorbel {

namespace NumberRoll {

std::map<std::size_t, std::size_t> keptColumns(const std::vector<std::string>& old,
                                               const std::vector<std::string>& updated) {
  std::map<std::size_t, std::size_t> kept;
  for (std::size_t i = 0; i < updated.size(); ++i) {
    // Keeps the unsigned index below from wrapping: from "9" to "10", i = 0 has no partner and i =
    // 1 meets old 0.
    if (old.size() + i < updated.size()) continue;
    const std::size_t j = old.size() + i - updated.size();
    if (old[j] == updated[i]) kept.emplace(i, j);
  }
  return kept;
}

}  // namespace NumberRoll

}  // namespace vorbel
