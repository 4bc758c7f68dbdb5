#pragma once
// The phrases for when updates were last checked and when Ollama was last seen. Days are
// judged and times written in the given time zone, in the given locale's short time style.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "MonitorModel/Settings/OllamaLastSeen.h"

namespace vorbel::SettingsWords {

// "Not checked yet", "Last checked today at 9:41 AM", "... yesterday at ...", or
// "Last checked Mar 3, 2026 at ...".
std::string lastChecked(std::optional<std::chrono::system_clock::time_point> date,
                        std::chrono::system_clock::time_point now, std::string_view timeZoneId,
                        std::string_view localeId);

// The same with "Last seen", then ", with 2 models loaded.".
std::string lastSeen(const OllamaLastSeen& seen, std::chrono::system_clock::time_point now,
                     std::string_view timeZoneId, std::string_view localeId);

}  // namespace vorbel::SettingsWords
