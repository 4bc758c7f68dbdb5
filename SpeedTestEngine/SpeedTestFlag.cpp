/*
 * Maps each flag to its fixed title and sentence through one table, indexed by the flag's numeric
 * value.
 */
#include "SpeedTestEngine/SpeedTestFlag.h"

namespace vorbel {
namespace {

struct FlagTexts {
  std::string_view title;
  std::string_view sentence;
};

// The rows must follow the enumerators' order, because the lookup is by position: contextMismatch
// has the value 5 and so picks the sixth row, "Context was not 4096 tokens". A new enumerator
// needs its row at the same place, since operator[] checks no bounds.
constexpr std::array<FlagTexts, 9> kTexts{{
    {"Too few runs counted", "Fewer than 2 runs reached 128 output tokens, so there is no result."},
    {"Part of the model ran off the GPU", "Part of the model ran off the GPU."},
    {"Swap written during a run", "The computer wrote to swap during a measured run."},
    {"Memory pressure reached warn", "Memory pressure reached warn during a measured run."},
    {"Another model was loaded", "Another model was loaded in Ollama."},
    {"Context was not 4096 tokens", "Ollama's context was not 4096 tokens."},
    {"Low Power Mode was on", "Low Power Mode was on."},
    {"Thermal pressure rose", "Thermal pressure rose above nominal during a measured run."},
    {"Faster than memory allows", "Decoding was faster than this chip's memory bandwidth allows for this model."},
}};

}  // namespace

std::string_view title(SpeedTestFlag flag) { return kTexts[static_cast<std::size_t>(flag)].title; }
std::string_view sentence(SpeedTestFlag flag) { return kTexts[static_cast<std::size_t>(flag)].sentence; }

}  // namespace vorbel
