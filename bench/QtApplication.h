#pragma once
// One offscreen QGuiApplication for a benchmark program: fonts and images need it.
#include <QGuiApplication>

#include <cstdlib>

namespace vorbel::bench {

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

}  // namespace vorbel::bench
