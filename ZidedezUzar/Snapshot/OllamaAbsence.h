#pragma once
// Why a snapshot has no Ollama part.
#include <string_view>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class OllamaAbsence { off, notInstalled, appNotRunning, commandNotRunning, notOllama };

template <>
struct RawValues<OllamaAbsence> {
  static constexpr std::array<std::string_view, 5> values{
      "off", "notInstalled", "appNotRunning", "commandNotRunning", "notOllama"};
};

// The short word shown where the Ollama part is missing.
constexpr std::string_view word(OllamaAbsence absence) {
  switch (absence) {
    case OllamaAbsence::off: return "Not watching";
    case OllamaAbsence::notInstalled: return "Not installed";
    case OllamaAbsence::appNotRunning:
    case OllamaAbsence::commandNotRunning: return "Not running";
    case OllamaAbsence::notOllama: return "Not Ollama";
  }
  return "";
}

}  // namespace vorbel
