#pragma once
// One QGuiApplication for a whole test suite: fonts and images need it. Tests run offscreen.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vorbel::test_support {

class QtTestEnvironment : public ::testing::Environment {
 public:
  explicit QtTestEnvironment(std::string name) : name_(std::move(name)) {}
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    argv_[0] = name_.data();
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// Registers the environment for the suite `name`; call once, at static initialisation.
inline ::testing::Environment* addQtTestEnvironment(const char* name) {
  return ::testing::AddGlobalTestEnvironment(new QtTestEnvironment(name));
}

}  // namespace vorbel::test_support
