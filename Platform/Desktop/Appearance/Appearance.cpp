#include "Platform/Desktop/Appearance/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace vorbel {

Appearance appearanceFrom(const PortalAppearanceSettings& settings) {
  Appearance appearance;
  if (settings.colorScheme == 1u || settings.colorScheme == 2u) {
    appearance.scheme = settings.colorScheme == 2u ? ColorScheme::light : ColorScheme::dark;
    appearance.schemeIsStated = true;
  }
  if (settings.reducedMotion) appearance.reduceMotion = *settings.reducedMotion == 1;
  else if (settings.gnomeAnimations) appearance.reduceMotion = !*settings.gnomeAnimations;
  else if (settings.kdeAnimationFactor) appearance.reduceMotion = *settings.kdeAnimationFactor == 0;
  return appearance;
}

std::optional<ColorScheme> panelScheme(const Appearance& appearance, std::optional<ColorScheme> paletteScheme) {
  if (appearance.schemeIsStated) return appearance.scheme;
  return paletteScheme;
}

std::optional<ColorScheme> paletteScheme(const QPalette& palette, const std::vector<QPalette>& fallbacks) {
  const auto same = [&](const QPalette& other) {
    return other.color(QPalette::Window) == palette.color(QPalette::Window) &&
           other.color(QPalette::WindowText) == palette.color(QPalette::WindowText);
  };
  if (std::any_of(fallbacks.begin(), fallbacks.end(), same)) return std::nullopt;
  return palette.color(QPalette::Window).lightness() >= 128 ? ColorScheme::light : ColorScheme::dark;
}

std::optional<ColorScheme> applicationPaletteScheme() {
  std::vector<QPalette> fallbacks{QPalette(Qt::gray)};
  if (const QStyle* style = QApplication::style()) fallbacks.push_back(style->standardPalette());
  return paletteScheme(QGuiApplication::palette(), fallbacks);
}

}  // namespace vorbel
