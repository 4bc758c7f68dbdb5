/*
 * Checks that the parser turns UTC and offset timestamps into the same instant and returns no
 * value for text outside its strict whole-second form.
 */
#include "Platform/Base/Rfc3339.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using std::chrono::milliseconds;

TEST(Rfc3339, ReadsUtcAndOffsetsToTheSameInstant) {
  // 2024-02-29T12:30:45Z is 1709209845 seconds after 1970.
  const WallTime expected{milliseconds(1'709'209'845'000)};
  EXPECT_EQ(Rfc3339::parseWholeSeconds("2024-02-29T12:30:45Z"), expected);
  EXPECT_EQ(Rfc3339::parseWholeSeconds("2024-02-29t12:30:45z"), expected);
  // The offset is subtracted to reach UTC: 14:00:45 less 01:30 is 12:30:45, and below 07:30:45
  // less -05:00 gives the same.
  EXPECT_EQ(Rfc3339::parseWholeSeconds("2024-02-29T14:00:45+01:30"), expected);
  EXPECT_EQ(Rfc3339::parseWholeSeconds("2024-02-29T07:30:45-05:00"), expected);
  EXPECT_EQ(Rfc3339::parseWholeSeconds("1970-01-01T00:00:00Z"), WallTime{});
}

TEST(Rfc3339, RefusesAnythingOutsideTheStrictForm) {
  // Besides wrong shapes, the list has well-shaped but impossible values: 29 February in 2023,
  // which is no leap year, 31 April, hour 24 and second 60.
  for (const char* text : {
           "", "2024-02-29T12:30:45", "2024-02-29T12:30:45.5Z", "2024-02-29T12:30:45.000Z",
           "2024-02-29 12:30:45Z", "2023-02-29T12:30:45Z", "2024-13-01T12:30:45Z", "2024-00-01T12:30:45Z",
           "2024-04-31T12:30:45Z", "2024-02-29T24:00:00Z", "2024-02-29T12:60:00Z", "2024-02-29T23:59:60Z",
           "2024-02-29T12:30:45+0100", "2024-02-29T12:30:45+24:00", "2024-02-29T12:30:45+01:60",
           "2024-2-29T12:30:45Z", "+024-02-29T12:30:45Z", "2024-02-29T12:30:45Zjunk", "2024-02-29T12:30:4Z",
           "20240229T123045Z", "2024-02-29T12:30:45 Z"}) {
    EXPECT_EQ(Rfc3339::parseWholeSeconds(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace vorbel
