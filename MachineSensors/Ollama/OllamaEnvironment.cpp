/*
 * Reads Ollama's variables from a process's environment block or a systemd unit and brings both to
 * one output form. live() lets a readable block decide and turns to the unit only without one,
 * while systemd() asks the unit alone. read() then sorts each setting into a value, a failure or,
 * by leaving it out, not set.
 */
#include "MachineSensors/Ollama/OllamaEnvironment.h"

#include "MachineSensors/LocalServers/PrintableText.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Sampling/Linux/SystemBus.h"

namespace vorbel {

namespace {

// The line feed keeps an empty value ("\n") apart from an unset variable (no output at all).
OllamaEnvironment::Output valueOutput(std::optional<std::string_view> value) {
  if (!value) return {};
  return {std::string(*value) + "\n", 0};
}

// The value the Environment= of Ollama's systemd unit gives `name`, from the system's manager,
// else the user's.
OllamaEnvironment::Output unitValue(std::string_view name) {
  for (const auto manager : {SystemdClient::Manager::system, SystemdClient::Manager::user}) {
    const auto unit = SystemdClient(manager).unit("ollama.service");
    if (!unit) {
      // No system manager to ask: the reading failed. No user manager: the variable is not set.
      return OllamaEnvironment::Output{{}, manager == SystemdClient::Manager::user ? 0 : 1};
    }
    // The first loaded unit decides, even when it does not set the name; the user's manager is
    // asked only if the system's has no loaded unit.
    if (unit->loaded) return OllamaEnvironment::fromUnitEnvironment(unit->environment, name);
  }
  return OllamaEnvironment::Output{};
}

}  // namespace

std::optional<std::string> OllamaEnvironment::Output::text() const {
  // The limit counts the line feed, so a value of 1024 bytes passes and one of 1025 does not.
  if (status != 0 || stdout_.size() > maxBytes) return std::nullopt;
  std::string_view value = stdout_;
  if (value.ends_with('\n')) value.remove_suffix(1);
  if (value.empty() || !isPrintableText(value)) return std::nullopt;
  return std::string(value);
}

OllamaSettingsReading OllamaEnvironment::read() const {
  OllamaSettingsReading reading;
  for (const OllamaSetting setting : allCases<OllamaSetting>()) {
    const auto output = getenv(rawValue(setting));
    if (!output || output->status != 0) {
      reading.failed.insert(setting);
    } else if (auto value = output->text()) {
      reading.values.emplace(setting, std::move(*value));
    } else if (!output->stdout_.empty() && output->stdout_ != "\n") {
      // Something is set but text() refused it, for example for its length, so it must not pass as
      // unset. Empty values do count as unset.
      reading.failed.insert(setting);
    }
  }
  return reading;
}

OllamaEnvironment::Output OllamaEnvironment::fromEnvironBlock(std::string_view block,
                                                              std::string_view name) {
  while (!block.empty()) {
    const std::size_t end = block.find('\0');
    const std::string_view entry = block.substr(0, end);
    // The last entry may lack its zero byte. Without this case npos + 1 would wrap to 0 and the
    // loop would never end.
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    // The size test keeps the index in range, and the "=" test stops "AB" from matching "ABC=1".
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return valueOutput(entry.substr(name.size() + 1));  // the first, as getenv sees it
    }
  }
  return valueOutput(std::nullopt);
}

OllamaEnvironment::Output OllamaEnvironment::fromUnitEnvironment(const std::vector<std::string>& entries,
                                                                 std::string_view name) {
  std::optional<std::string_view> value;
  for (const std::string& entry : entries) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      value = std::string_view(entry).substr(name.size() + 1);  // a later assignment wins
    }
  }
  return valueOutput(value);
}

OllamaEnvironment OllamaEnvironment::systemd() {
  return OllamaEnvironment([](std::string_view name) -> std::optional<Output> { return unitValue(name); });
}

OllamaEnvironment OllamaEnvironment::live() {
  return OllamaEnvironment([](std::string_view name) -> std::optional<Output> {
    // Looked up again for each variable. A name missing from a readable block is not set, and the
    // unit is not consulted for it.
    if (const auto block = runningOllamaEnvironment()) return fromEnvironBlock(*block, name);
    return unitValue(name);
  });
}

}  // namespace vorbel
