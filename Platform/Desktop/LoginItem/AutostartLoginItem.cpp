#include "Platform/Desktop/LoginItem/AutostartLoginItem.h"

#include "MachineSensors/Sampling/AppInfo.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"
#include "Platform/Desktop/Services/DesktopServices.h"

#include <unistd.h>

#include <string_view>

namespace vorbel {
namespace {

constexpr const char* entryName = "com.kelmora.vorbel.desktop";
constexpr std::size_t entryLimit = 64 * 1024;

// Characters that make an argument need quotes in an Exec line.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

std::string quotedArgument(const std::string& argument) {
  std::string fieldSafe;
  for (const char c : argument) {
    fieldSafe += c;
    if (c == '%') fieldSafe += '%';
  }
  if (!fieldSafe.empty() && fieldSafe.find_first_of(reserved) == std::string::npos) return fieldSafe;
  std::string quoted = "\"";
  for (const char c : fieldSafe) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The string-value escapes a desktop entry applies to every value, after the quoting.
std::string escapedValue(const std::string& value) {
  std::string escaped;
  for (const char c : value) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// Whether `folder` (or, while it does not exist, the nearest folder above it) can be written.
bool writable(std::filesystem::path folder) {
  std::error_code error;
  while (!std::filesystem::exists(folder, error)) {
    if (!folder.has_parent_path() || folder.parent_path() == folder) return false;
    folder = folder.parent_path();
  }
  return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string desktopExecLine(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& argument : command) {
    if (!line.empty()) line += ' ';
    line += quotedArgument(argument);
  }
  return escapedValue(line);
}

bool autostartEntryEnabled(const std::string& text) {
  if (!AppInfo::parse(text, entryName)) return false;  // no entry group, or Hidden
  std::string_view rest = text;
  bool inEntry = false;
  while (!rest.empty()) {
    const std::string_view line = KernelText::trimmed(KernelText::nextLine(rest));
    if (line.starts_with("[")) inEntry = line == "[Desktop Entry]";
    else if (inEntry && line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

AutostartLoginItem::AutostartLoginItem(std::filesystem::path autostartFolder, std::vector<std::string> command,
                                       DesktopServices* services)
    : folder_(std::move(autostartFolder)), command_(std::move(command)), services_(services) {}

std::optional<std::filesystem::path> AutostartLoginItem::standardFolder() {
  auto config = xdgBaseFolder("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  return *config / "autostart";
}

std::filesystem::path AutostartLoginItem::entryPath() const { return folder_ / entryName; }

std::string AutostartLoginItem::entryText() const {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vorbel\n"
         "Comment=System monitor in the tray\n"
         "Exec=" + desktopExecLine(command_) + "\n"
         "Icon=com.kelmora.vorbel\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

LoginItemStatus AutostartLoginItem::status() const {
  if (!folder_.is_absolute() || !writable(folder_)) return LoginItemStatus::unavailable;
  std::error_code error;
  const auto text = readSmallFile(entryPath(), entryLimit, SymlinkPolicy::follow, error);
  return text && autostartEntryEnabled(*text) ? LoginItemStatus::on : LoginItemStatus::off;
}

Expected<void, std::string> AutostartLoginItem::registerItem() {
  if (std::error_code error = createFolders(folder_, 0755)) {
    return unexpected("Could not make " + folder_.string() + ": " + error.message());
  }
  if (std::error_code error = AtomicFile(entryPath(), 0644).replaceContent(entryText())) {
    return unexpected("Could not write " + entryPath().string() + ": " + error.message());
  }
  return {};
}

void AutostartLoginItem::openLoginItems() {
  if (services_) services_->openFolder(folder_);
}

Expected<void, std::string> AutostartLoginItem::unregisterItem() {
  std::error_code error;
  std::filesystem::remove(entryPath(), error);
  if (error) return unexpected("Could not remove " + entryPath().string() + ": " + error.message());
  return {};
}

}  // namespace vorbel
