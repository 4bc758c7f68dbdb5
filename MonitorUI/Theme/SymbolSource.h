#pragma once
// The one rule that turns a symbol name into an image: names that begin "custom." are our own
// drawings in the resource folder, every other name is a system symbol.
#include "Platform/ViewKit/Image.h"

#include <QImage>

#include <optional>
#include <string>
#include <string_view>

namespace vorbel::SymbolSource {

inline constexpr std::string_view customPrefix = kCustomSymbolPrefix;

// A plain, case-sensitive prefix test.
bool isCustom(std::string_view name);

// The image view of a name (the resource folder is looked up first, once).
Image image(const std::string& name);

// The symbol drawn as a picture for code outside views (tray, menus): `pointSize` as the type
// size, `scale` pixels per point, in `color`. None when the drawing or symbol does not exist.
std::optional<QImage> picture(const std::string& name, double pointSize, const Color& color, double scale = 2);

}  // namespace vorbel::SymbolSource
