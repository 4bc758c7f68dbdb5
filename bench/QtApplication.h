#pragma once
// One offscreen application for a benchmark program: fonts and images need a QGuiApplication,
// hosted windows a QApplication (a program makes one kind only).
#include <QGuiApplication>

#include <cstdlib>

namespace vorbel::bench {

template <class App = QGuiApplication>
inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static App* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new App(argc, argv);
  }();
  (void)app;
}

}  // namespace vorbel::bench
