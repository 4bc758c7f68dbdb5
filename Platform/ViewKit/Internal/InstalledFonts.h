#pragma once
// Asks fontconfig for an installed font file, for characters the kit's own font files lack.
#include "Platform/ViewKit/Font.h"

#include <optional>
#include <string>

namespace vorbel {

// The file of the installed face fontconfig ranks first among those that have `c` at `weight`:
// the family it finds at that weight, else at the nearest weight that family has. None when no
// installed face has `c`. Faces inside collections past the first are passed over: the kit reads
// the first face of a file only.
std::optional<std::string> installedFontFileWith(char32_t c, FontWeight weight);

}  // namespace vorbel
