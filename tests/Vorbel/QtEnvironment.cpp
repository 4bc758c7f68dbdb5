// One QApplication for the whole suite, offscreen unless the environment names a platform (the
// end-to-end test runs the real program on Xvfb instead).
#include "Support/QtTestEnvironment.h"

#include <QApplication>

namespace {
[[maybe_unused]] auto* const kQtEnvironment = vorbel::test_support::addQtTestEnvironment<QApplication>("vorbel_tests");
}  // namespace
