#include "MachineSensors/Ollama/OllamaEnvironment.h"

#include "MachineSensors/LocalServers/PrintableText.h"
#include "MachineSensors/Ollama/Linux/OllamaProcesses.h"
#include "MachineSensors/Ollama/Linux/ProgramRun.h"

namespace vorbel {

namespace {

OllamaEnvironment::Output valueOutput(std::optional<std::string_view> value) {
  if (!value) return {};
  return {std::string(*value) + "\n", 0};
}

// Reads the Environment= of a systemd unit with systemctl; none when systemctl cannot run.
std::optional<OllamaEnvironment::Output> unitValue(std::string_view name) {
  static constexpr std::string_view kSystemctl = "/usr/bin/systemctl";
  for (const bool user : {false, true}) {
    ProgramRun run;
    run.path = std::string(kSystemctl);
    if (user) run.arguments.push_back("--user");
    run.arguments.insert(run.arguments.end(),
                         {"show", "--property=LoadState", "--property=Environment", "ollama.service"});
    run.outputCap = 65'536;
    const auto result = runProgram(run);
    if (!result) return std::nullopt;
    if (!result->succeeded()) {
      if (user) return OllamaEnvironment::Output{{}, 0};  // no user manager: not set
      return OllamaEnvironment::Output{{}, result->exited ? result->status : 1};
    }
    std::string_view rest = result->output;
    std::optional<std::string_view> environment;
    bool loaded = false;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (line == "LoadState=loaded") loaded = true;
      if (line.starts_with("Environment=")) environment = line.substr(12);
    }
    if (!loaded) continue;
    const auto output = OllamaEnvironment::fromUnitEnvironment(environment.value_or(""), name);
    return output ? *output : OllamaEnvironment::Output{{}, 1};
  }
  return OllamaEnvironment::Output{};
}

}  // namespace

std::optional<std::string> OllamaEnvironment::Output::text() const {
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
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return valueOutput(entry.substr(name.size() + 1));  // the first, as getenv sees it
    }
  }
  return valueOutput(std::nullopt);
}

std::optional<std::vector<std::string>> OllamaEnvironment::unitEnvironmentEntries(
    std::string_view text) {
  // systemd writes entries separated by spaces; an entry holding spaces or quotes is written in
  // double quotes with C-style escapes.
  std::vector<std::string> entries;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::string entry;
    bool quoted = false;
    for (; i < text.size() && (quoted || text[i] != ' '); ++i) {
      const char c = text[i];
      if (c == '"') {
        quoted = !quoted;
      } else if (c == '\\') {
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
          case 'n': entry += '\n'; break;
          case 't': entry += '\t'; break;
          case '\\': case '"': case '\'': case ' ': entry += text[i]; break;
          default: return std::nullopt;
        }
      } else {
        entry += c;
      }
    }
    if (quoted) return std::nullopt;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<OllamaEnvironment::Output> OllamaEnvironment::fromUnitEnvironment(
    std::string_view text, std::string_view name) {
  const auto entries = unitEnvironmentEntries(text);
  if (!entries) return std::nullopt;
  std::optional<std::string_view> value;
  for (const std::string& entry : *entries) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      value = std::string_view(entry).substr(name.size() + 1);  // a later assignment wins
    }
  }
  return valueOutput(value);
}

OllamaEnvironment OllamaEnvironment::live() {
  return OllamaEnvironment([](std::string_view name) -> std::optional<Output> {
    if (const auto block = runningOllamaEnvironment()) return fromEnvironBlock(*block, name);
    return unitValue(name);
  });
}

}  // namespace vorbel
