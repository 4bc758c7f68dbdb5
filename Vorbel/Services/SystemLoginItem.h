#pragma once
// Opening the application at login: the login-item model the settings and welcome windows
// show, over the desktop's autostart entry for this program.
#include <filesystem>
#include <memory>

#include "MonitorModel/LoginItem.h"
#include "Platform/Desktop/Services/DesktopServices.h"

namespace vorbel {

// The program as it runs (its resolved path).
std::filesystem::path runningProgram();

// A new login item for `program`, with the autostart entry in `autostartFolder`; whether it is
// the installed copy is judged from the program's place under `home`.
std::unique_ptr<LoginItem> makeLoginItem(const std::filesystem::path& program, const std::filesystem::path& home,
                                         const std::filesystem::path& autostartFolder, DesktopServices& desktop);
// The same for this running program, the user's home and autostart folder.
std::unique_ptr<LoginItem> makeLoginItem(DesktopServices& desktop);

}  // namespace vorbel
