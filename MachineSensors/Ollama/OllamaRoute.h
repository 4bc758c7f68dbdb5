#pragma once
// The routes the pinned local server client may ask. A route carries no method: the operation
// that sends it decides.
#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class OllamaRoute { version, tags, running, show, generate };

template <>
struct RawValues<OllamaRoute> {
  static constexpr std::array<std::string_view, 5> values{"/api/version", "/api/tags", "/api/ps", "/api/show",
                                                          "/api/generate"};
};

}  // namespace vorbel
