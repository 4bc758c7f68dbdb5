#pragma once
// The suite's screen of `scale` (1: the built-in one, 2: the external one).
#include <QGuiApplication>
#include <QScreen>

namespace vorbel::testing {

inline QScreen* screenOfScale(double scale) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->devicePixelRatio() == scale) return screen;
  }
  return nullptr;
}

}  // namespace vorbel::testing
