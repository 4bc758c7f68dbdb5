/*
 * Checks that an Expected carries either a value or an error, and that asking for the absent one
 * throws std::bad_variant_access. Values convert straight into the success side, while errors go
 * in wrapped by unexpected(). The void form has no value to read, yet its value() still throws on
 * failure.
 */
#include "Platform/Base/Expected.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vorbel {
namespace {

Expected<std::string, int> lookUp(bool found) {
  if (found) return std::string("value");
  return unexpected(404);
}

TEST(Expected, HoldsEitherTheValueOrTheError) {
  auto found = lookUp(true);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, "value");
  EXPECT_EQ(found->size(), 5u);
  EXPECT_THROW(found.error(), std::bad_variant_access);

  auto missing = lookUp(false);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), 404);
  EXPECT_THROW(missing.value(), std::bad_variant_access);
  EXPECT_EQ(missing.value_or("fallback"), "fallback");
}

// With both types std::string, only the unexpected() wrapper tells the sides apart, so "bad" must
// not land as a value.
TEST(Expected, ValueAndErrorOfTheSameTypeStayApart) {
  Expected<std::string, std::string> value = std::string("ok");
  Expected<std::string, std::string> error = unexpected(std::string("bad"));
  EXPECT_TRUE(value.has_value());
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(error.error(), "bad");
}

TEST(Expected, VoidFormReportsOnlySuccessOrError) {
  Expected<void, std::string> success;
  EXPECT_TRUE(success);
  EXPECT_NO_THROW(success.value());

  Expected<void, std::string> failure = unexpected("disk full");
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error(), "disk full");
  EXPECT_THROW(failure.value(), std::bad_variant_access);
}

}  // namespace
}  // namespace vorbel
