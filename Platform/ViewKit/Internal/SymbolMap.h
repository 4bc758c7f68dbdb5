#pragma once
// Inside the view kit: system symbol names mapped to Material Icons code points.
#include <optional>
#include <string_view>
#include <vector>

namespace vorbel {

// The Material Icons code point drawn for a system symbol name; absent for unknown names.
std::optional<char32_t> materialCodepoint(std::string_view systemName);
// Every system symbol name that has a mapping.
std::vector<std::string_view> mappedSymbolNames();

}  // namespace vorbel
