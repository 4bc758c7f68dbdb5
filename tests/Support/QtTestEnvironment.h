#pragma once
// One Qt application object for a whole test suite: fonts and images need a QGuiApplication,
// widgets a QApplication. Tests run offscreen unless the environment names a platform, and draw
// "custom." symbols from the source tree until a test or the view library names another folder.
// A suite may name its own platform (with its options), which goes before the environment's.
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
  explicit QtTestEnvironment(std::string name, std::string platform = {})
      : name_(std::move(name)), platform_(std::move(platform)) {}
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (resourceDirectory().empty()) setResourceDirectory(VORBEL_SOURCE_RESOURCE_DIR);
    // Laid out anew at each set-up: the application takes the options it read out of them.
    argc_ = 1;
    argv_[0] = name_.data();
    if (!platform_.empty()) {
      argv_[argc_++] = platformFlag_.data();
      argv_[argc_++] = platform_.data();
    }
    app_ = std::make_unique<App>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::string name_;
  std::string platform_;
  std::string platformFlag_ = "-platform";
  int argc_ = 1;
  char* argv_[4] = {nullptr, nullptr, nullptr, nullptr};
  std::unique_ptr<App> app_;
};

// Registers the environment for the suite `name`, on `platform` when one is named; call once
// per suite, at static initialisation.
template <class App = QGuiApplication>
::testing::Environment* addQtTestEnvironment(const char* name, std::string platform = {}) {
  return ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<App>(name, std::move(platform)));
}

}  // namespace vorbel::test_support
