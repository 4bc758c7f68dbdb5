/*
 * Registers the Qt environment through a static initialiser, so the tests need not do it
 * themselves.
 */
#include "Support/QtTestEnvironment.h"

namespace {
[[maybe_unused]] auto* const kQtEnvironment = vorbel::test_support::addQtTestEnvironment("speedtestui_tests");
}
