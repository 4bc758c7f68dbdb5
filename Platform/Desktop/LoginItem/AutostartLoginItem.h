#pragma once
// Opening the app at login through an XDG autostart entry,
// "<config home>/autostart/com.kelmora.vorbel.desktop". The entry is written atomically with an
// Exec line quoted as desktop entries require; the status is read from the file each time.
#include "Platform/Base/Expected.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vorbel {

enum class AutostartStatus {
  off,
  on,
  unavailable,  // the autostart folder cannot be written, so the choice cannot be changed
};

class LoginItemService {
 public:
  virtual ~LoginItemService() = default;
  virtual AutostartStatus status() const = 0;
  // Failures carry a text for the user.
  virtual Expected<void, std::string> registerItem() = 0;
  virtual Expected<void, std::string> unregisterItem() = 0;
};

class AutostartLoginItem final : public LoginItemService {
 public:
  // `command`: the program's absolute path, then its arguments.
  AutostartLoginItem(std::filesystem::path autostartFolder, std::vector<std::string> command);

  // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
  static std::filesystem::path standardFolder();

  AutostartStatus status() const override;
  Expected<void, std::string> registerItem() override;
  Expected<void, std::string> unregisterItem() override;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path entryPath() const;
  std::string entryText() const;

 private:
  std::filesystem::path folder_;
  std::vector<std::string> command_;
};

// A desktop entry's Exec value for an argument list: arguments quoted where they need it,
// field-code percent signs doubled, then backslashes and control characters escaped as a
// string value.
std::string desktopExecLine(const std::vector<std::string>& command);

// Whether an autostart entry's text asks for the program to start: a [Desktop Entry] group,
// not Hidden, not disabled by X-GNOME-Autostart-enabled.
bool autostartEntryEnabled(const std::string& text);

class FakeLoginItem final : public LoginItemService {
 public:
  AutostartStatus current = AutostartStatus::off;
  std::string failure;  // non-empty: register and unregister fail with it
  AutostartStatus status() const override { return current; }
  Expected<void, std::string> registerItem() override { return change(AutostartStatus::on); }
  Expected<void, std::string> unregisterItem() override { return change(AutostartStatus::off); }

 private:
  Expected<void, std::string> change(AutostartStatus to) {
    if (!failure.empty()) return unexpected(failure);
    current = to;
    return {};
  }
};

}  // namespace vorbel
