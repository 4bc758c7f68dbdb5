// One QApplication for the whole suite, offscreen.
#include "Support/QtTestEnvironment.h"

#include <QApplication>

namespace {
[[maybe_unused]] auto* const kQtEnvironment = vorbel::test_support::addQtTestEnvironment<QApplication>("widgethost_tests");
}  // namespace
