#pragma once
// The plain decisions of a rolling figure: which characters keep their place from one text to
// the next, and which way the changed digits roll.
#include <map>
#include <string>
#include <vector>

namespace vorbel {

// Up for a value that rises or stays, down for one that falls.
enum class RollDirection { up, down };

namespace NumberRoll {

// New index to old index for the characters that stand still: both texts aligned at their ends,
// a position keeps its character when the two are equal (12.5 to 13.5 keeps 1, "." and 5).
std::map<std::size_t, std::size_t> keptColumns(const std::vector<std::string>& old,
                                               const std::vector<std::string>& updated);

}  // namespace NumberRoll

}  // namespace vorbel
