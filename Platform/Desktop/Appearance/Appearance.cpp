/*
 * Turns the desktop's published settings and Qt's palette into a light or dark scheme and a motion
 * preference. `appearanceFrom` reads the settings; `panelScheme` then takes the scheme they state,
 * or else the one derived from the palette's window colour. The functions keep no state of their
 * own: the caller hands the result of one to the next.
 */
#include "Platform/Desktop/Appearance/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

#include <algorithm>

namespace vorbel {

Appearance appearanceFrom(const PortalAppearanceSettings& settings) {
  Appearance appearance;
  // An absent value or one other than 1 and 2 leaves the scheme dark but not stated, so
  // `panelScheme` turns to the palette instead.
  if (settings.colorScheme == 1u || settings.colorScheme == 2u) {
    appearance.scheme = settings.colorScheme == 2u ? ColorScheme::light : ColorScheme::dark;
    appearance.schemeIsStated = true;
  }
  if (settings.reducedMotion) appearance.reduceMotion = *settings.reducedMotion == 1;
  else if (settings.gnomeAnimations) appearance.reduceMotion = !*settings.gnomeAnimations;
  else if (settings.kdeAnimationFactor) appearance.reduceMotion = *settings.kdeAnimationFactor == 0;
  return appearance;
}

namespace {

// GNOME Shell's own session; its Classic session has a light top bar.
bool topBarIsAlwaysDark(std::string_view currentDesktop) {
  bool gnome = false;
  while (!currentDesktop.empty()) {
    const std::size_t end = currentDesktop.find(':');
    const std::string_view name = currentDesktop.substr(0, end);
    // This name wins wherever it stands in the list: "GNOME-Classic:GNOME" gives false,
    // "ubuntu:GNOME" gives true.
    if (name == "GNOME-Classic") return false;
    gnome = gnome || name == "GNOME";
    // After the last name `end` is npos, and npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    currentDesktop.remove_prefix(end == std::string_view::npos ? currentDesktop.size() : end + 1);
  }
  return gnome;
}

}  // namespace

std::optional<ColorScheme> panelScheme(const Appearance& appearance, std::optional<ColorScheme> paletteScheme,
                                       std::string_view currentDesktop) {
  const std::optional<ColorScheme> scheme = appearance.schemeIsStated ? appearance.scheme : paletteScheme;
  if (scheme == ColorScheme::light && topBarIsAlwaysDark(currentDesktop)) return std::nullopt;
  return scheme;
}

std::optional<ColorScheme> paletteScheme(const QPalette& palette, const std::vector<QPalette>& fallbacks) {
  const auto same = [&](const QPalette& other) {
    return other.color(QPalette::Window) == palette.color(QPalette::Window) &&
           other.color(QPalette::WindowText) == palette.color(QPalette::WindowText);
  };
  if (std::any_of(fallbacks.begin(), fallbacks.end(), same)) return std::nullopt;
  // Lightness runs from 0 to 255, so a mid grey of 128 already counts as light.
  return palette.color(QPalette::Window).lightness() >= 128 ? ColorScheme::light : ColorScheme::dark;
}

std::optional<ColorScheme> applicationPaletteScheme() {
  std::vector<QPalette> fallbacks{QPalette(Qt::gray)};
  if (const QStyle* style = QApplication::style()) fallbacks.push_back(style->standardPalette());
  return paletteScheme(QGuiApplication::palette(), fallbacks);
}

}  // namespace vorbel
