// One QApplication for the whole suite. Tests run on the platform the environment names
// (offscreen in CI); the tray test runs a copy of this program on X11.
#include "tests/Support/QtTestEnvironment.h"

#include <QApplication>

namespace {
[[maybe_unused]] auto* const kQtEnvironment =
    vorbel::test_support::addQtTestEnvironment<QApplication>("platform_desktop_tests");
}  // namespace
