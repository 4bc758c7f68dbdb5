#pragma once
// What the Ollama details view reads of the server: its version and installed models, each
// within one second; and the rule for the short labels that local servers report.
#include <optional>
#include <string>
#include <vector>

#include "Platform/Base/Clock.h"
#include "ZidedezUzar/Snapshot/OllamaModel.h"

namespace vorbel {

namespace OllamaDetailsReader {

// 1 to 16 ASCII letters, digits, ".", "_" or "-" (such as Q4_K_M, llama, 8.0B); else nothing.
std::optional<std::string> cleanLabel(const std::optional<std::string>& label);

// The endpoint and its address are worked out before the one-second race starts, so a slow
// launch-environment reading never eats the server's time.
std::optional<std::string> version(const Clock& clock = ContinuousClock::shared());
std::optional<std::vector<OllamaModel>> installedModels(const Clock& clock = ContinuousClock::shared());

}  // namespace OllamaDetailsReader

}  // namespace vorbel
