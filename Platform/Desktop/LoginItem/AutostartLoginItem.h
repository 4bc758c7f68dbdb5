#pragma once
// Opening the app at login through an XDG autostart entry,
// "<config home>/autostart/com.kelmora.vorbel.desktop". The entry is written atomically with an
// Exec line quoted as desktop entries require; the status is read from the file each time.
// Linux has no approval step: the status is off, on or unavailable. An entry counts as on only
// when it starts this program.
#include "MonitorModel/LoginItemService.h"
#include "Platform/Base/Expected.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class DesktopServices;

class AutostartLoginItem final : public LoginItemService {
 public:
  // `command`: the program's absolute path, then its arguments. `services` opens the autostart
  // folder as the settings of the programs started at login, or shows its path where nothing
  // can open it; none opens nothing.
  AutostartLoginItem(std::filesystem::path autostartFolder, std::vector<std::string> command,
                     DesktopServices* services = nullptr);

  // $XDG_CONFIG_HOME/autostart, else the home's .config/autostart; none without a home.
  static std::optional<std::filesystem::path> standardFolder();

  // Unavailable when the autostart folder cannot be written (or there is none), so the choice
  // cannot be changed.
  LoginItemStatus status() const override;
  Expected<void, std::string> registerItem() override;
  Expected<void, std::string> unregisterItem() override;
  void openLoginItems() override;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path entryPath() const;
  std::string entryText() const;

 private:
  std::filesystem::path folder_;
  std::vector<std::string> command_;
  DesktopServices* services_;
};

// A desktop entry's Exec value for an argument list: arguments quoted where they need it,
// field-code percent signs doubled, then backslashes and control characters escaped as a
// string value.
std::string desktopExecLine(const std::vector<std::string>& command);

// Whether an autostart entry's text asks for the program to start: a [Desktop Entry] group,
// not Hidden, not disabled by X-GNOME-Autostart-enabled.
bool autostartEntryEnabled(const std::string& text);

// The program an autostart entry's Exec line starts, as written there (quotes and escapes
// undone); none without an Exec line.
std::optional<std::string> autostartEntryProgram(const std::string& text);

}  // namespace vorbel
