/*
 * Finds icons by way of desktop entries. A process id leads through its cgroup to a unit and from
 * there to candidate entry ids, while an installed app's entry is read directly. Both routes end
 * in `iconNamed`, which loads the picture and brings it to the asked size; a step that finds
 * nothing ends in a null image.
 */
#include "Platform/Desktop/AppIcons/AppIconWorkspace.h"

#include "MachineSensors/Sampling/AppInfo.h"
#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "Platform/Base/UserFolders.h"

#include <QIcon>

#include <cstdlib>

namespace vorbel {

DesktopAppIcons::DesktopAppIcons(std::vector<std::filesystem::path> entryFolders, std::filesystem::path root,
                                 int pixelSize)
    : folders_(std::move(entryFolders)), root_(std::move(root)), pixelSize_(pixelSize) {}

DesktopAppIcons DesktopAppIcons::standard(int pixelSize) {
  return DesktopAppIcons(desktopEntryFolders("/", userHomeFolder().value_or("/")), "/", pixelSize);
}

std::optional<std::filesystem::path> DesktopAppIcons::installedApp(const std::string& appID) {
  if (!AppInfo::read(appID, folders_)) return std::nullopt;  // also refuses ids that are paths
  // The folders are tried in order, so an entry in an earlier one hides an entry of the same id
  // further on.
  for (const std::filesystem::path& folder : folders_) {
    std::error_code error;
    const std::filesystem::path entry = folder / (appID + ".desktop");
    if (std::filesystem::is_regular_file(entry, error)) return entry;
  }
  return std::nullopt;
}

QImage DesktopAppIcons::iconForApp(const std::filesystem::path& desktopEntry) {
  // The stem drops only the last extension: org.example.App.desktop gives org.example.App.
  const std::string id = desktopEntry.stem().string();
  const auto info = AppInfo::read(id, {desktopEntry.parent_path()});
  return info && info->icon ? iconNamed(*info->icon) : QImage();
}

QImage DesktopAppIcons::iconForProcess(int pid) {
  if (pid <= 0) return {};
  const auto cgroup = readKernelText(root_ / "proc" / std::to_string(pid) / "cgroup");
  const auto unit = cgroup ? cgroupUnit(*cgroup) : std::nullopt;
  if (!unit) return {};
  for (const std::string& id : appIDCandidates(*unit)) {
    const auto info = AppInfo::read(id, folders_);
    // The first candidate that names an icon decides, even when no picture is then found for that
    // name.
    if (info && info->icon) return iconNamed(*info->icon);
  }
  return {};
}

QImage DesktopAppIcons::iconNamed(const std::string& icon) const {
  const QString name = QString::fromStdString(icon);
  // An entry may name an icon file by its absolute path instead of a theme name.
  const QIcon found = icon.starts_with('/') ? QIcon(name) : QIcon::fromTheme(name);
  if (found.isNull()) return {};
  const QImage image = found.pixmap(pixelSize_, pixelSize_).toImage();
  // Icons only come in the sizes they were drawn at; a small one is scaled up to the size asked.
  if (image.isNull() || (image.width() >= pixelSize_ && image.height() >= pixelSize_)) return image;
  // The aspect ratio is kept, so the result may be smaller than asked on one side: 32 by 16 at a
  // pixel size of 64 becomes 64 by 32.
  return image.scaled(pixelSize_, pixelSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace vorbel
