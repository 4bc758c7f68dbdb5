#pragma once
// Icons of apps: an installed app's from its desktop entry (found by the entry id the sampler
// reports as the app's identifier) and the icon theme; a running process's from the desktop
// entry its systemd unit names. None found is an ordinary answer.
#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class AppIconWorkspace {
 public:
  virtual ~AppIconWorkspace() = default;
  // The desktop entry of the installed app with that id; none when no such app is installed.
  virtual std::optional<std::filesystem::path> installedApp(const std::string& appID) = 0;
  // The icon of an installed app's entry; a null image when it has none.
  virtual QImage iconForApp(const std::filesystem::path& desktopEntry) = 0;
  // The icon of a running process; a null image when it ended or belongs to no app.
  virtual QImage iconForProcess(int pid) = 0;
};

class DesktopAppIcons final : public AppIconWorkspace {
 public:
  // `entryFolders`: the folders holding desktop entries, most specific first. `root` stands for
  // "/" when the process table is read (tests point it at a fixture tree).
  DesktopAppIcons(std::vector<std::filesystem::path> entryFolders, std::filesystem::path root = "/",
                  int pixelSize = 64);
  // The user's and the system's entry folders.
  static DesktopAppIcons standard(int pixelSize = 64);

  std::optional<std::filesystem::path> installedApp(const std::string& appID) override;
  QImage iconForApp(const std::filesystem::path& desktopEntry) override;
  QImage iconForProcess(int pid) override;

 private:
  QImage iconNamed(const std::string& icon) const;

  std::vector<std::filesystem::path> folders_;
  std::filesystem::path root_;
  int pixelSize_;
};

}  // namespace vorbel
