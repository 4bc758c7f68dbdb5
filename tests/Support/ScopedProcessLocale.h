#pragma once
// Switches the C library's locale to a named one for as long as it lives, as Qt's setlocale
// does with the user's, then puts back the one before.
#include <clocale>
#include <cstdlib>
#include <string>

namespace vorbel::testing {

class ScopedProcessLocale {
 public:
  explicit ScopedProcessLocale(const char* name)
      : name_(name), previous_(std::setlocale(LC_ALL, nullptr)), active_(std::setlocale(LC_ALL, name) != nullptr) {}
  ~ScopedProcessLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedProcessLocale(const ScopedProcessLocale&) = delete;
  ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

  // False where the system lacks the locale.
  bool active() const { return active_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string previous_;
  bool active_;
};

}  // namespace vorbel::testing

// In a test body: without the locale, skip; on CI, where scripts/setup generates it, fail.
#define VORBEL_REQUIRE_PROCESS_LOCALE(scoped)                                                      \
  if (!(scoped).active()) {                                                                        \
    if (std::getenv("CI")) FAIL() << "no " << (scoped).name() << " locale: run scripts/setup";     \
    GTEST_SKIP() << "no " << (scoped).name() << " locale here (scripts/setup provides it)";        \
  }
