// links: zidedez_uzar
// Saved alert rules come back from the settings file as any text: reading must give at most
// eight rules with values and seconds in range, never a crash, and writing them reads back the
// same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ZidedezUzar/Board/AlertRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto rules = AlertRule::rules(text);
  if (rules.size() > AlertRule::maxCount) std::abort();
  for (const AlertRule& rule : rules) {
    if (AlertRule::clamped(rule.value, rule.stat) != rule.value) std::abort();
    if (AlertRule::clampedSeconds(rule.seconds) != rule.seconds) std::abort();
  }
  if (AlertRule::rules(AlertRule::json(rules)) != rules) std::abort();
  return 0;
}
