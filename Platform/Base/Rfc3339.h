#pragma once
// Strict RFC 3339 internet date-times: "2024-05-01T12:30:00Z" or with a "+hh:mm"/"-hh:mm" offset.
#include <optional>
#include <string_view>

#include "Platform/Base/WallTime.h"

namespace vorbel::Rfc3339 {

// A date-time with whole seconds and a zone designator. Fractional seconds, leap seconds, missing
// zones, out-of-range fields and any other text are refused. "T" and "Z" may be written in lower case.
std::optional<WallTime> parseWholeSeconds(std::string_view text);

}  // namespace vorbel::Rfc3339
