#include "MonitorModel/LoginItem.h"

#include <algorithm>
#include <vector>

namespace vorbel {
namespace {

// The path with links resolved as far as it exists, as text ending in "/" for a folder root.
std::string resolved(const std::filesystem::path& path) {
  std::error_code error;
  const auto canonical = std::filesystem::weakly_canonical(path, error);
  return (error ? path.lexically_normal() : canonical).string();
}

std::string resolvedRoot(const std::filesystem::path& folder) {
  std::string root = resolved(folder);
  if (!root.ends_with('/')) root += '/';
  return root;
}

}  // namespace

LoginItem::LoginItem(std::unique_ptr<LoginItemService> service, bool isInstalledCopy)
    : service_(std::move(service)),
      isInstalledCopy_(isInstalledCopy),
      status_(registrar(), service_->status()) {}

bool LoginItem::isOn() const {
  const LoginItemStatus current = status();
  return current == LoginItemStatus::on || current == LoginItemStatus::needsApproval;
}

bool LoginItem::readStatus() {
  const LoginItemStatus before = status();
  status_.set(service_->status());
  return status() != before;
}

void LoginItem::refresh() {
  if (readStatus()) lastError_.set(std::nullopt);
}

void LoginItem::setOn(bool wanted) {
  lastError_.set(std::nullopt);
  if (wanted == isOn() || status() == LoginItemStatus::unavailable) {
    readStatus();
  } else if (auto done = wanted ? service_->registerItem() : service_->unregisterItem(); !done) {
    lastError_.set(done.error());
    readStatus();
  } else {
    readStatus();
    if (isOn() != wanted) lastError_.set(std::string(changeNotRecordedNote));
  }
  if (whenChanged_) whenChanged_();
}

bool LoginItem::isInstalledCopy(const std::filesystem::path& program,
                                const std::filesystem::path& home) {
  const std::string path = resolved(program);
  std::vector<std::string> roots{resolvedRoot("/usr"), resolvedRoot("/opt")};
  // Without an absolute home there is no user's installed place to judge.
  if (home.is_absolute()) roots.push_back(resolvedRoot(home / ".local"));
  if (std::any_of(roots.begin(), roots.end(), [&path](const std::string& root) { return path.starts_with(root); })) {
    return true;
  }
  // Installed to a prefix of the user's choice: the program's data folder lies beside its
  // folder, where a build folder has none.
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path).parent_path().parent_path() / "share" / "vorbel", error);
}

}  // namespace vorbel
