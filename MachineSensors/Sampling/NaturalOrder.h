#pragma once
// Finder-like name order: runs of digits compared by value ("Item 2" before "Item 10"),
// optionally ignoring letter case.
#include <string_view>

namespace vorbel {

// -1, 0 or 1.
int naturalCompare(std::string_view a, std::string_view b, bool ignoringCase);

}  // namespace vorbel
