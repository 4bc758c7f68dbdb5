#pragma once
// The desktop's light or dark preference and whether the user asked for less motion.
// Dark when the desktop does not say.
#include "Platform/ViewKit/Color.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPalette;

namespace vorbel {

struct Appearance {
  ColorScheme scheme = ColorScheme::dark;
  bool reduceMotion = false;
  bool schemeIsStated = false;  // the desktop said light or dark; else `scheme` is the default
  bool operator==(const Appearance&) const = default;
};

class AppearanceSource {
 public:
  virtual ~AppearanceSource() = default;
  virtual Appearance current() const = 0;
  // Called on the main thread after the appearance changed.
  virtual void setOnChange(std::function<void(const Appearance&)> onChange) = 0;
};

class FakeAppearance final : public AppearanceSource {
 public:
  Appearance value;
  std::function<void(const Appearance&)> onChange;

  Appearance current() const override { return value; }
  void setOnChange(std::function<void(const Appearance&)> callback) override { onChange = std::move(callback); }
  void set(const Appearance& appearance) {
    if (appearance == value) return;
    value = appearance;
    if (onChange) onChange(value);
  }
};

// The portal settings the appearance is made of; absent when the desktop does not publish one.
struct PortalAppearanceSettings {
  std::optional<unsigned> colorScheme;      // org.freedesktop.appearance color-scheme: 1 dark, 2 light
  std::optional<unsigned> reducedMotion;    // org.freedesktop.appearance reduced-motion: 1 reduced
  std::optional<bool> gnomeAnimations;      // org.gnome.desktop.interface enable-animations
  std::optional<double> kdeAnimationFactor; // org.kde.kdeglobals.KDE AnimationDurationFactor, 0: none
  bool operator==(const PortalAppearanceSettings&) const = default;
};

// The freedesktop setting decides when present, then GNOME's, then KDE's.
Appearance appearanceFrom(const PortalAppearanceSettings& settings);

// The scheme a picture on the desktop's panel is drawn for: the one the desktop states, else
// the platform theme's (`paletteScheme`), else none: the picture must then read on any panel.
// GNOME Shell's top bar stays dark under the light style, so there a light scheme says nothing
// of the panel. `currentDesktop` is XDG_CURRENT_DESKTOP's list.
std::optional<ColorScheme> panelScheme(const Appearance& appearance, std::optional<ColorScheme> paletteScheme,
                                       std::string_view currentDesktop);

// Light or dark by a palette's window colour, when that palette is the platform theme's: none
// when it equals one of `fallbacks`, the palettes Qt uses when no theme gives one.
std::optional<ColorScheme> paletteScheme(const QPalette& palette, const std::vector<QPalette>& fallbacks);
// The running application's: its palette against Qt's own and its style's standard palette.
std::optional<ColorScheme> applicationPaletteScheme();

}  // namespace vorbel
