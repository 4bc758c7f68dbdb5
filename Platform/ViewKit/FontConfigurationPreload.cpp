#include "Platform/ViewKit/FontConfigurationPreload.h"

#include <fontconfig/fontconfig.h>

#include <utility>

namespace vorbel {

FontConfigurationPreload::FontConfigurationPreload(Load load) : thread_(std::move(load)) {}

FontConfigurationPreload::~FontConfigurationPreload() { waitUntilLoaded(); }

void FontConfigurationPreload::waitUntilLoaded() {
  if (thread_.joinable()) thread_.join();
}

void FontConfigurationPreload::loadInstalledFontConfiguration() {
  // Fontconfig keeps what it loaded as the process's current configuration; a failure leaves
  // none, and the first caller that needs one tries again and reports it.
  FcInit();
}

}  // namespace vorbel
