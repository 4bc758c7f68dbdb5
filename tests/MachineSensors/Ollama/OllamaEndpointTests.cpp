/*
 * Checks how a host value is turned into a port and, where it is refused, a reason, and how long a
 * reading of that value is kept. The first tests pass values straight to fromHostValue and then
 * look at the sentence a reason produces. The cache tests hand current() their own time and their
 * own reader, so a minute passes without waiting. Their expectations build on one another through
 * the cache, so the order of the calls is part of the test.
 */
#include "MachineSensors/Ollama/OllamaEndpoint.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

using Ignored = OllamaEndpoint::Ignored;

struct HostCase {
  std::optional<std::string> value;
  int port;
  std::optional<Ignored> ignored;
};

TEST(OllamaEndpoint, ReadsTheHostValue) {
  // A local host without a port gives 11434 and no reason. A port has to be a whole number from 1
  // to 65535, so 12ab is refused rather than read as 12; 8188 is refused although it lies in that
  // range.
  const std::vector<HostCase> cases{
      {std::nullopt, 11434, std::nullopt},
      {"", 11434, std::nullopt},
      {"   \t ", 11434, std::nullopt},
      {"\u00A0\u3000localhost:9000\u2009", 9000, std::nullopt},  // Unicode spaces are trimmed
      {"localhost:9000\n", 11434, Ignored::unusablePort},         // line breaks are not
      {"0.0.0.0", 11434, std::nullopt},
      {"0.0.0.0:12345", 12345, std::nullopt},
      {"http://localhost:11500/", 11500, std::nullopt},
      {"HTTPS://127.0.0.1:9000/api", 9000, std::nullopt},
      {"http://https://localhost:9001", 9001, std::nullopt},  // both prefixes are removed
      {"[::1]:8080", 8080, std::nullopt},
      {"[::1]", 11434, std::nullopt},
      {"[::1]x", 11434, std::nullopt},
      {"[::1", 11434, Ignored::otherHost},
      {"::1", 11434, std::nullopt},
      {"::", 11434, std::nullopt},
      {"fe80::1", 11434, Ignored::otherHost},
      {":8080", 8080, std::nullopt},
      {"localhost:", 11434, std::nullopt},
      {"LocalHost:7000", 7000, std::nullopt},
      {"192.168.1.5:11434", 11434, Ignored::otherHost},
      {"192.168.1.5:abc", 11434, Ignored::otherHost},  // the host is judged first
      {"ollama.example:11434", 11434, Ignored::otherHost},
      {"localhost:8188", 11434, Ignored::unusablePort},
      {"localhost:0", 11434, Ignored::unusablePort},
      {"localhost:-5", 11434, Ignored::unusablePort},
      {"localhost:70000", 11434, Ignored::unusablePort},
      {"localhost:99999999999999999999", 11434, Ignored::unusablePort},
      {"localhost:12ab", 11434, Ignored::unusablePort},
      {"localhost:80 80", 11434, Ignored::unusablePort},
      {"localhost:+8080", 8080, std::nullopt},
      {"localhost:65535", 65535, std::nullopt},
  };
  for (const HostCase& c : cases) {
    const OllamaEndpoint endpoint = OllamaEndpoint::fromHostValue(c.value);
    EXPECT_EQ(endpoint.port, c.port) << c.value.value_or("(unset)");
    EXPECT_EQ(endpoint.ignored, c.ignored) << c.value.value_or("(unset)");
  }
}

TEST(OllamaEndpoint, ExplainsAnIgnoredValue) {
  EXPECT_EQ(OllamaEndpoint::standard().ignoredNote(), std::nullopt);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((OllamaEndpoint{11434, Ignored::otherHost}.ignoredNote()),
            "OLLAMA_HOST names another machine, so it is ignored.");
  EXPECT_EQ((OllamaEndpoint{11434, Ignored::unusablePort}.ignoredNote()),
            "OLLAMA_HOST has a port Vorbel cannot use, so it is ignored.");
}

TEST(OllamaEndpointCache, ReadsTheEnvironmentOncePerMinuteUnlessRefreshed) {
  OllamaEndpointCache cache;
  int reads = 0;
  // fromHostValue refuses this text because of its line break, so the 9000 expected below shows
  // that the cache drops the break before parsing.
  std::string value = "localhost:9000\n";
  // Captures by reference, so a changed value shows up at the next real read and not before.
  const auto readHost = [&]() -> std::optional<OllamaEnvironment::Output> {
    ++reads;
    return OllamaEnvironment::Output{value, 0};
  };
  const auto start = std::chrono::system_clock::time_point(std::chrono::hours(500000));
  EXPECT_EQ(cache.current(false, start, readHost).port, 9000);
  value = "localhost:9001\n";
  EXPECT_EQ(cache.current(false, start + std::chrono::seconds(59), readHost).port, 9000);
  EXPECT_EQ(cache.current(false, start - std::chrono::hours(2), readHost).port, 9000);  // clock set back
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(cache.current(true, start + std::chrono::seconds(1), readHost).port, 9001);
  EXPECT_EQ(reads, 2);
  // The refresh was made at second 1, so this reading is 59 seconds old and still good. At second
  // 61 it is exactly 60 seconds old and is read again.
  EXPECT_EQ(cache.current(false, start + std::chrono::seconds(60), readHost).port, 9001);
  EXPECT_EQ(reads, 2);  // the refresh restarted the minute
  EXPECT_EQ(cache.current(false, start + std::chrono::seconds(61), readHost).port, 9001);
  EXPECT_EQ(reads, 3);
}

TEST(OllamaEndpointCache, NoReadingOrAFailedOneGivesTheDefault) {
  OllamaEndpointCache cache;
  const auto now = std::chrono::system_clock::now();
  // The true forces a read on both calls; without it the second could be answered from the first.
  EXPECT_EQ(cache.current(true, now, [] { return std::nullopt; }), OllamaEndpoint::standard());
  // The text alone would give port 9000, so only the status of 1 can lead to the default.
  EXPECT_EQ(cache.current(true, now, [] { return OllamaEnvironment::Output{"localhost:9000\n", 1}; }),
            OllamaEndpoint::standard());
}

}  // namespace
}  // namespace vorbel
