/*
 * Weighs one command line by two opposite standards. The values sleepIdleValues extracts come
 * first: an unsupervised server sleeps only if one of them is a positive number, while a
 * supervised one counts as sleeping until its arguments, or the final callback, rule that out.
 */
#include "MachineSensors/Runners/LlamaServerSleepRule.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "MachineSensors/Ollama/OllamaEngineDefault.h"

namespace vorbel {

namespace {

// A decimal integer with an optional leading "+" or "-".
bool isPositiveInteger(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return false;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

bool has(const std::vector<std::string>& arguments, std::string_view wanted) {
  return std::find(arguments.begin(), arguments.end(), wanted) != arguments.end();
}

// Options that may set the sleep default elsewhere (a preset, a models folder or list).
bool mayChangeDefault(const std::vector<std::string>& arguments) {
  // The argument is taken by value because its underscores are rewritten: "--models_dir" becomes
  // "--models-dir" and matches the prefix.
  return std::any_of(arguments.begin(), arguments.end(), [](std::string argument) {
    if (argument.find("preset") != std::string::npos) return true;
    std::replace(argument.begin(), argument.end(), '_', '-');
    return argument.starts_with("--models-");
  });
}

}  // namespace

bool llamaServerSleepsWhenIdle(const std::vector<std::string>& arguments, bool supervised,
                               const std::function<bool()>& confirmsNeverSleeps) {
  const std::vector<std::string> values = sleepIdleValues(arguments);
  if (!supervised) return std::any_of(values.begin(), values.end(), [](const auto& v) { return isPositiveInteger(v); });
  // Only a lone "-1" proves that sleep is off; "-1" given twice, or next to "300", still counts as
  // sleeping.
  if (!values.empty()) return !(values.size() == 1 && values.front() == "-1");
  if (has(arguments, "--model") && has(arguments, "--offline") && !mayChangeDefault(arguments)) {
    return !confirmsNeverSleeps();
  }
  return true;
}

}  // namespace vorbel
