/*
 * Checks that random identifiers are well formed and distinct, that text and bytes convert
 * consistently, and that parsing accepts only the dashed 36-character form.
 */
#include "Platform/Base/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <unordered_set>

namespace vorbel {
namespace {

TEST(Uuid, RandomIsVersion4InUpperCaseText) {
  // The fixed 4 is the version digit, and 8, 9, A or B the variant digit, whose top two bits are
  // 10.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::unordered_set<Uuid> seen;
  for (int i = 0; i < 100; ++i) {
    Uuid uuid = Uuid::random();
    EXPECT_TRUE(std::regex_match(uuid.uuidString(), form)) << uuid.uuidString();
    EXPECT_EQ(Uuid::fromString(uuid.uuidString()), uuid);
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ReadsEitherCaseAndWritesUpperCase) {
  auto uuid = Uuid::fromString("e621e1f8-c36c-495a-93fc-0C247A3E6E5F");
  // Ends the test on a failed parse, since the lines below dereference the value.
  ASSERT_TRUE(uuid);
  EXPECT_EQ(uuid->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  // Bytes follow the order of the text: the leading "e6" is byte 0 and the final "5F" byte 15.
  EXPECT_EQ(uuid->bytes()[0], 0xE6);
  EXPECT_EQ(uuid->bytes()[15], 0x5F);
}

TEST(Uuid, RejectsTextNotInTheStandardForm) {
  // Several entries keep the full length of 36, so a length check alone would not refuse them.
  const char* cases[] = {
      "",
      "E621E1F8-C36C-495A-93FC-0C247A3E6E5",     // short
      "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",   // long
      "E621E1F8C36C-495A-93FC-0C247A3E6E5F0",    // dash missing
      "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",    // dash misplaced
      "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",    // not hexadecimal
      "{621E1F8-C36C-495A-93FC-0C247A3E6E5}",    // braces
      " E621E1F8-C36C-495A-93FC-0C247A3E6E5F",   // blank
      "E621E1F8+C36C-495A-93FC-0C247A3E6E5F",
  };
  for (const char* text : cases) {
    EXPECT_EQ(Uuid::fromString(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace vorbel
