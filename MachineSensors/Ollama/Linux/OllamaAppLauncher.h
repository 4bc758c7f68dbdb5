#pragma once
// Starts the Ollama application without taking the focus: its desktop entry when one is
// installed, else its systemd user unit. Fixed program paths and argument lists, never a
// shell; the start is detached (the launcher returns once the start is handed over). Blocks
// for at most a few seconds: callers run it off the main thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "MachineSensors/Ollama/Linux/ProgramRun.h"
#include "ZidedezUzar/LocalAI/OllamaLaunchResult.h"

namespace vorbel {

struct OllamaAppLauncher {
  static constexpr std::string_view bundleIdentifier = "com.electron.ollama";
  static constexpr std::string_view unitName = "ollama.service";

  // Where desktop entries are looked for, most personal first.
  std::vector<std::filesystem::path> applicationFolders;
  std::function<std::optional<ProgramResult>(const ProgramRun&)> run = runProgram;

  // The XDG data folders' "applications" folders of this user.
  static OllamaAppLauncher live();

  // The desktop entry named after `identifier` or "ollama.desktop"; none when neither exists.
  std::optional<std::filesystem::path> desktopEntry(std::string_view identifier) const;
  OllamaLaunchResult open(std::string_view identifier) const;
};

OllamaLaunchResult openOllamaApp(std::string_view identifier = OllamaAppLauncher::bundleIdentifier);

}  // namespace vorbel
