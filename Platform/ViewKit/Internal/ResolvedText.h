#pragma once
// Inside the view kit: a text's own settings merged with the environment's.
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

struct ResolvedText {
  TextStyle style;
  TextOptions options;
};
ResolvedText resolveText(const TextAttributes& a, const EnvironmentValues& env);

}  // namespace vorbel
