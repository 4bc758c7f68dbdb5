#pragma once
// One Qt application object for a whole test suite: fonts and images need a QGuiApplication,
// widgets a QApplication. Tests run offscreen unless the environment names a platform, and draw
// "custom." symbols from the source tree until a test or the view library names another folder.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Platform/ViewKit/ResourceDirectory.h"

namespace vorbel::test_support {

template <class App = QGuiApplication>
class QtTestEnvironment : public ::testing::Environment {
 public:
  explicit QtTestEnvironment(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (resourceDirectory().empty()) setResourceDirectory(VORBEL_SOURCE_RESOURCE_DIR);
    argv_[0] = name_.data();
    app_ = std::make_unique<App>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<App> app_;
};

// Registers the environment for the suite `name`; call once per suite, at static initialisation.
template <class App = QGuiApplication>
::testing::Environment* addQtTestEnvironment(const char* name) {
  return ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<App>(name));
}

}  // namespace vorbel::test_support
