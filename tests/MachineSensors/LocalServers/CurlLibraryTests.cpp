// libcurl is found when the first request is made: a library that is missing, or one that lacks a
// function, gives a short error naming it instead of a crash.
#include <gtest/gtest.h>

#include "MachineSensors/LocalServers/CurlLibrary.h"

namespace vorbel {
namespace {

TEST(CurlLibraryTests, ALibraryThatCannotServeGivesAnErrorNamingWhatIsMissing) {
  struct Case {
    const char* what;
    const char* name;
    const char* errorNames;
  };
  const Case cases[] = {
      {"no such library", "libcurl-not-installed.so.4", "libcurl-not-installed.so.4 could not be loaded"},
      {"a library without curl's functions", "libc.so.6", "libc.so.6 has no curl_global_init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto loaded = CurlLibrary::load(c.name);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_NE(loaded.error().find(c.errorNames), std::string::npos) << loaded.error();
  }
}

TEST(CurlLibraryTests, TheInstalledLibraryIsLoadedOnceWithEveryFunction) {
  const auto first = CurlLibrary::shared();
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_NE((*first)->multiWakeup, nullptr);
  EXPECT_EQ(*CurlLibrary::shared(), *first);
}

}  // namespace
}  // namespace vorbel
