#pragma once
// An app's icon on a 28-point tile, or a neutral placeholder with a symbol when the app has
// none. Hidden from accessibility.
#include "Platform/ViewKit/Font.h"
#include "Platform/ViewKit/Layers/LayerState.h"
#include "Platform/ViewKit/View.h"

#include <string>

namespace vorbel {

// An app's icon; its identity is the image object, so a new object is a new icon.
using AppIcon = LayerImage;

struct AppIconTile {
  static constexpr double side = 28;

  AppIcon icon;
  std::string placeholderSymbol;
  FontWeight placeholderWeight = FontWeight::regular;

  View body(BodyContext& cx) const;
  bool operator==(const AppIconTile&) const = default;
};

}  // namespace vorbel
