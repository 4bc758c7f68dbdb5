#pragma once
// Explicit identity of a view: ForEach element ids and the id() modifier.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace vorbel {

class ViewId {
 public:
  ViewId() = default;
  template <class T>
    requires std::integral<T> || std::is_enum_v<T>
  ViewId(T v) : value_(static_cast<std::int64_t>(v)) {}
  ViewId(std::string s) : value_(std::move(s)) {}
  ViewId(std::string_view s) : value_(std::string(s)) {}
  ViewId(const char* s) : value_(std::string(s)) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(value_); }
  bool operator==(const ViewId&) const = default;
  std::size_t hash() const;

 private:
  std::variant<std::monostate, std::int64_t, std::string> value_;
};

inline std::size_t ViewId::hash() const {
  if (auto* i = std::get_if<std::int64_t>(&value_)) return std::hash<std::int64_t>{}(*i) ^ 0x9e3779b97f4a7c15ull;
  if (auto* s = std::get_if<std::string>(&value_)) return std::hash<std::string>{}(*s);
  return 0;
}

}  // namespace vorbel
