#pragma once
// The rows of Ollama's startup settings on the AI models page: what each holds, in words a
// user can read, and a command that sets it for the user to copy. Nothing here runs a command.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/LocalAI/OllamaSettingsReading.h"

namespace vorbel {

// How the Ollama server is started, which decides the command that changes its environment:
// the system's ollama.service (the usual install), or a service of the user's own session.
enum class OllamaServiceScope { system, user };

struct OllamaSettingRow {
  OllamaSetting setting;
  std::string title;
  std::string subtitle;
  std::string value;       // what the setting holds as shown, or why nothing is shown
  bool isMissing = false;  // the value is "Not set", "Can't read" or the dash
  bool isCode = false;     // a cache type name or a path
  std::string command;

  std::string_view id() const { return rawValue(setting); }
  bool operator==(const OllamaSettingRow&) const = default;

  static constexpr std::string_view groupTitle = "Ollama's startup settings";
  static constexpr std::string_view groupSubtitle =
      "What Ollama gets from its service when it starts. Ollama started from a terminal uses that shell's "
      "values instead. Not set means the service holds no value. Can't read means Vorbel could not read or "
      "understand it.";
  static constexpr std::string_view note = "Run it in a terminal, then restart Ollama.";
  static constexpr std::string_view notSet = "Not set";
  static constexpr std::string_view cantRead = "Can't read";

  // Seven rows in the settings' order; no reading means reading failed as a whole.
  static std::vector<OllamaSettingRow> rows(const std::optional<OllamaSettingsReading>& reading,
                                            std::string_view home,
                                            OllamaServiceScope scope = OllamaServiceScope::system);

  // The command that gives the server `name`=`value` from its next start on; `value` is
  // taken literally.
  static std::string setCommand(std::string_view name, std::string_view value, OllamaServiceScope scope);
};

// A duration as Ollama reads it: seconds as a whole number ("300"), or number-and-unit pieces
// ("1h30m", "1.5h", "-1m"); none when unreadable or not below 10^12 s in size.
std::optional<double> ollamaDurationSeconds(std::string_view text);

}  // namespace vorbel
