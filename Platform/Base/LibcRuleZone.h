#pragma once
// The local time libc keeps for a POSIX TZ rule ("CET-1CEST"), as an ICU zone. ICU reads zone
// names only, and libc alone knows how it completes a rule (one without change dates takes
// them from the system's posixrules zone), so the offsets are libc's own. Only the zone
// helpers' .cpp files include this header.
#include <unicode/timezone.h>

#include <memory>
#include <string_view>

namespace vorbel::icu_support {

// The zone libc's localtime follows when `rule` is the POSIX rule TZ holds now; else none (a
// rule TZ no longer holds cannot be asked of libc).
std::unique_ptr<icu::TimeZone> libcRuleZone(std::string_view rule);

}  // namespace vorbel::icu_support
