#pragma once
// A UUID value: random (version 4) or read from its 36-character text form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorbel {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  Uuid() = default;  // all zero
  explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A new random UUID of version 4 (RFC 4122 variant), from the system's secure random source.
  static Uuid random();

  // Reads the 8-4-4-4-12 hexadecimal form, digits in either case; absent for anything else
  // (no braces, no surrounding blanks).
  static std::optional<Uuid> fromString(std::string_view text);

  // The 8-4-4-4-12 form with upper-case digits: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  std::string uuidString() const;

  const Bytes& bytes() const { return bytes_; }

  auto operator<=>(const Uuid&) const = default;

 private:
  Bytes bytes_{};
};

}  // namespace vorbel

template <>
struct std::hash<vorbel::Uuid> {
  std::size_t operator()(const vorbel::Uuid& uuid) const noexcept;
};
