/*
 * Checks how free text becomes a list of extra ports plus the words refused, and how stored lists
 * are cleaned and written back as text.
 */
#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using ExtraRunnerPorts::Parsed;

// A repeat is dropped without being reported, even once eight ports are held: in the row of ten
// words, 9 is rejected but the second 1 vanishes. A plus sign or leading zero is accepted, so
// "+9000" and "09000" are one port.
TEST(ExtraRunnerPorts, ParsesWordsIntoPortsAndRejects) {
  struct Case {
    std::string text;
    Parsed expected;
  };
  const Case cases[] = {
      {"8080, 8081", {{8080, 8081}, {}}},
      {"8080;8081 8082", {{8080, 8081, 8082}, {}}},
      {"8080\n8081\r\n\t8082", {{8080, 8081, 8082}, {}}},
      {"8080\u00a08081\u20038082", {{8080, 8081, 8082}, {}}},  // no-break space, em space
      {"8188", {{}, {"8188"}}},
      {"0 65535 65536", {{65535}, {"0", "65536"}}},
      {"abc 9000 9000", {{9000}, {"abc"}}},
      {"+9000 -9000 90a0 9000.0 09000", {{9000}, {"-9000", "90a0", "9000.0"}}},
      {"+ - +-1 99999999999999999999", {{}, {"+", "-", "+-1", "99999999999999999999"}}},
      {"1 2 3 4 5 6 7 8 9 1", {{1, 2, 3, 4, 5, 6, 7, 8}, {"9"}}},
      {"", {{}, {}}},
      {" ,;\n ", {{}, {}}},
      {"\xff 80", {{80}, {"\xff"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtraRunnerPorts::parse(c.text), c.expected) << c.text;
}

TEST(ExtraRunnerPorts, TextAndSanitizedLists) {
  EXPECT_EQ(ExtraRunnerPorts::text({8080, 8081}), "8080, 8081");
  EXPECT_EQ(ExtraRunnerPorts::text({}), "");
  // Dropped entries take no place in the limit of eight: 8188, the second 8080 and 70000 go first,
  // then 8080 and 1 to 7 fill the list and 8 is cut.
  EXPECT_EQ(ExtraRunnerPorts::sanitized({8188, 8080, 8080, 70000, 1, 2, 3, 4, 5, 6, 7, 8}),
            (std::vector<std::int64_t>{8080, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(ExtraRunnerPorts::sanitized({-1, 0, INT64_MIN, INT64_MAX, 443}), (std::vector<std::int64_t>{443}));
}

}  // namespace
}  // namespace vorbel
