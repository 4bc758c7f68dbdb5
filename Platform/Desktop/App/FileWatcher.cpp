/*
 * Watches both the file's folder and, while it exists, the file itself, and runs the callback on a
 * signal from either, so one save can call it more than once.
 */
#include "Platform/Desktop/App/FileWatcher.h"

#include "Platform/Base/SafeFiles.h"

namespace vorbel {

FileWatcher::FileWatcher(std::filesystem::path file, std::function<void()> changed)
    : file_(std::move(file)), changed_(std::move(changed)) {
  if (file_.empty()) return;  // no file to follow
  createFolders(file_.parent_path(), 0700);
  watcher_.addPath(QString::fromStdString(file_.parent_path().string()));
  watchFile();
  const auto onChange = [this] {
    // A replaced file is a new one, no longer watched.
    watchFile();
    changed_();
  };
  QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, onChange);
  QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, onChange);
}

void FileWatcher::watchFile() {
  std::error_code error;
  const QString path = QString::fromStdString(file_.string());
  // QFileSystemWatcher cannot add a path that does not exist; then the folder's signal brings
  // control back here once the file is created.
  if (std::filesystem::exists(file_, error) && !watcher_.files().contains(path)) watcher_.addPath(path);
}

}  // namespace vorbel
