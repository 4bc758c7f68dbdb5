#include "Platform/Desktop/LoginItem/AutostartLoginItem.h"

#include "MachineSensors/Sampling/AppInfo.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"
#include "Platform/Desktop/Services/DesktopServices.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// The value of a key in the [Desktop Entry] group, as written (escapes not yet undone).
std::optional<std::string_view> entryValue(std::string_view text, std::string_view key) {
  bool inEntry = false;
  while (!text.empty()) {
    const std::string_view line = KernelText::trimmed(KernelText::nextLine(text));
    if (line.starts_with("[")) {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inEntry && equals != std::string_view::npos && KernelText::trimmed(line.substr(0, equals)) == key) {
      return KernelText::trimmed(line.substr(equals + 1));
    }
  }
  return std::nullopt;
}

// Undoes escapedValue (and the "\s" for a space other writers use).
std::string unescapedValue(std::string_view value) {
  std::string plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      plain += value[i];
      continue;
    }
    switch (const char next = value[++i]) {
      case 's': plain += ' '; break;
      case 'n': plain += '\n'; break;
      case 't': plain += '\t'; break;
      case 'r': plain += '\r'; break;
      default: plain += next;
    }
  }
  return plain;
}

// The first argument of an Exec line, its quotes and doubled percent signs undone.
std::string firstArgument(std::string_view line) {
  line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
  std::string argument;
  if (line.starts_with('"')) {
    for (std::size_t i = 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      argument += line[i];
    }
  } else {
    argument = line.substr(0, line.find_first_of(" \t"));
  }
  std::string program;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    program += argument[i];
    if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%') ++i;
  }
  return program;
}

// Where a bare program name is found on PATH, as the desktop would find it.
std::optional<std::filesystem::path> onSearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / name;
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
    if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Whether an entry's program is `program`: the same path, or the same file by another path.
bool sameProgram(const std::string& entryProgram, const std::filesystem::path& program) {
  if (entryProgram.empty() || program.empty()) return false;
  std::filesystem::path found = entryProgram;
  if (entryProgram.find('/') == std::string::npos) {
    auto onPath = onSearchPath(entryProgram);
    if (!onPath) return false;
    found = *onPath;
  }
  if (found.lexically_normal() == program.lexically_normal()) return true;
  std::error_code error;
  return std::filesystem::equivalent(found, program, error) && !error;
}

}  // namespace

std::optional<std::string> autostartEntryProgram(const std::string& text) {
  const auto exec = entryValue(text, "Exec");
  if (!exec) return std::nullopt;
  std::string program = firstArgument(unescapedValue(*exec));
  if (program.empty()) return std::nullopt;
  return program;
}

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
  return entryValue(text, "X-GNOME-Autostart-enabled") != "false";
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
  // TryExec names the program file, so that desktops skip the entry once the program is removed
  // instead of failing to start it at every login.
  const std::string tryExec = command_.empty() ? "" : "TryExec=" + escapedValue(command_.front()) + "\n";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vorbel\n"
         "Comment=System monitor in the tray\n" +
         tryExec +
         "Exec=" + desktopExecLine(command_) + "\n"
         "Icon=com.kelmora.vorbel\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

LoginItemStatus AutostartLoginItem::status() const {
  if (!folder_.is_absolute() || !writable(folder_)) return LoginItemStatus::unavailable;
  std::error_code error;
  const auto text = readSmallFile(entryPath(), entryLimit, SymlinkPolicy::follow, error);
  if (!text || !autostartEntryEnabled(*text)) return LoginItemStatus::off;
  // An entry another copy left (an earlier build, an install since moved) starts that copy, or
  // nothing once it is gone: it is not this program's, and turning the switch on rewrites it.
  const auto program = autostartEntryProgram(*text);
  const bool ours = program && !command_.empty() && sameProgram(*program, command_.front());
  return ours ? LoginItemStatus::on : LoginItemStatus::off;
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
  if (!services_ || services_->openFolder(folder_)) return;
  std::error_code error;
  const bool exists = std::filesystem::is_directory(folder_, error);
  services_->showCopyableText(
      "Startup Apps",
      exists ? "No file manager could open the folder of the apps that start at login. It is:"
             : "The folder of the apps that start at login does not exist yet. It belongs here:",
      folder_.empty() ? std::string("~/.config/autostart") : folder_.string());
}

Expected<void, std::string> AutostartLoginItem::unregisterItem() {
  std::error_code error;
  std::filesystem::remove(entryPath(), error);
  if (error) return unexpected("Could not remove " + entryPath().string() + ": " + error.message());
  return {};
}

}  // namespace vorbel
