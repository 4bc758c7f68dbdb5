#include "Vorbel/Services/SystemLoginItem.h"

#include <system_error>

#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"
#include "Platform/Desktop/LoginItem/AutostartLoginItem.h"

namespace vorbel {

std::filesystem::path runningProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Upgraded while running: the entry must name the program now installed there.
  return error ? std::filesystem::path() : std::filesystem::path(withoutDeletedMark(program.string()));
}

std::unique_ptr<LoginItem> makeLoginItem(const std::filesystem::path& program, const std::filesystem::path& home,
                                         const std::filesystem::path& autostartFolder, DesktopServices& desktop) {
  auto service = std::make_unique<AutostartLoginItem>(autostartFolder, std::vector<std::string>{program.string()},
                                                      &desktop);
  return std::make_unique<LoginItem>(std::move(service), LoginItem::isInstalledCopy(program, home));
}

std::unique_ptr<LoginItem> makeLoginItem(DesktopServices& desktop) {
  // Without a home there is no autostart folder: the item reads as unavailable.
  return makeLoginItem(runningProgram(), userHomeFolder().value_or(std::filesystem::path()),
                       AutostartLoginItem::standardFolder().value_or(std::filesystem::path()), desktop);
}

}  // namespace vorbel
