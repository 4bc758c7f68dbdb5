#include "Platform/Desktop/Appearance/Appearance.h"

namespace vorbel {

Appearance appearanceFrom(const PortalAppearanceSettings& settings) {
  Appearance appearance;
  if (settings.colorScheme == 2u) appearance.scheme = ColorScheme::light;
  if (settings.reducedMotion) appearance.reduceMotion = *settings.reducedMotion == 1;
  else if (settings.gnomeAnimations) appearance.reduceMotion = !*settings.gnomeAnimations;
  else if (settings.kdeAnimationFactor) appearance.reduceMotion = *settings.kdeAnimationFactor == 0;
  return appearance;
}

}  // namespace vorbel
