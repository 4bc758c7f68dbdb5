#pragma once
// Tells when a file may have changed: written in place, replaced (an atomic save renames a new
// file over it), created or removed. Watches the file's folder, which it creates (0700) when
// missing, so that a file that does not exist yet is seen once it does.
#include <QFileSystemWatcher>

#include <filesystem>
#include <functional>

namespace vorbel {

class FileWatcher {
 public:
  FileWatcher(std::filesystem::path file, std::function<void()> changed);

 private:
  void watchFile();

  std::filesystem::path file_;
  std::function<void()> changed_;
  QFileSystemWatcher watcher_;
};

}  // namespace vorbel
