#pragma once
// How the views that list apps (top-apps lists in cards, sections and tiles) get an app's
// icon: by the app's identifier and the process that was seen. The application answers it
// from the desktop's app entries; a view draws its own placeholder when it gets none.
#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vorbel {

// An icon shared by every view that shows it; null for none.
using AppIcon = std::shared_ptr<const QImage>;

class AppIconProviding {
 public:
  virtual ~AppIconProviding() = default;
  // Called on the main thread.
  virtual AppIcon icon(const std::optional<std::string>& bundleID, std::int32_t pid) = 0;
};

}  // namespace vorbel
