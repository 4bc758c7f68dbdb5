#pragma once
// The TCP ports the user names for local runners that discovery would not find by itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorbel::ExtraRunnerPorts {

inline constexpr std::size_t maxCount = 8;
// Never accepted as a runner port.
inline constexpr std::int64_t refusedPort = 8188;

struct Parsed {
  // Accepted ports in typed order: distinct, 1...65535, never the refused port, at most maxCount.
  std::vector<std::int64_t> ports;
  // Words left out, exactly as typed, in typed order.
  std::vector<std::string> rejected;

  bool operator==(const Parsed&) const = default;
};

// An optional sign and one or more ASCII digits naming a port in 1...65535 other than the refused
// port; nothing otherwise.
std::optional<std::int64_t> allowedPort(std::string_view word);

// Words are cut at commas, semicolons and Unicode white space; a repeat of an accepted port is
// dropped silently, even once the list is full.
Parsed parse(std::string_view text);
// "8080, 8081"; the empty list gives the empty string.
std::string text(const std::vector<std::int64_t>& ports);
// The first maxCount distinct allowed ports of a stored list.
std::vector<std::int64_t> sanitized(const std::vector<std::int64_t>& ports);

}  // namespace vorbel::ExtraRunnerPorts
