// One QApplication for the whole suite, on the offscreen platform with two screens side by side:
// a laptop's at scale 1 and, to its right, an external one at scale 2 (as Xft.dpi 192 makes it).
// The platform takes its screens in the order of their names: the built-in one is the primary.
#include "tests/Support/QtTestEnvironment.h"

#include <QApplication>

namespace {
[[maybe_unused]] auto* const kQtEnvironment = vorbel::test_support::addQtTestEnvironment<QApplication>(
    "mixedscales_tests", "offscreen:configfile=" VORBEL_TEST_DATA_DIR "/two-screens.json");
}  // namespace
