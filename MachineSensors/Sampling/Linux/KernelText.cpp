#include "MachineSensors/Sampling/Linux/KernelText.h"

#include <charconv>

namespace vorbel::KernelText {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

template <class T>
std::optional<T> number(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> unsignedNumber(std::string_view text) {
  return number<std::uint64_t>(text);
}

std::optional<std::int64_t> signedNumber(std::string_view text) {
  return number<std::int64_t>(text);
}

std::string_view nextWord(std::string_view& rest) {
  std::size_t start = 0;
  while (start < rest.size() && isSpace(rest[start])) ++start;
  std::size_t end = start;
  while (end < rest.size() && !isSpace(rest[end])) ++end;
  const std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

std::string_view nextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

std::vector<ColonField> colonFields(std::string_view text) {
  std::vector<ColonField> fields;
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    fields.push_back({trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
  }
  return fields;
}

std::optional<std::uint64_t> keyedNumber(std::string_view text, std::string_view key) {
  std::size_t at = 0;
  while (true) {
    at = text.find(key, at);
    if (at == std::string_view::npos) return std::nullopt;
    if (at == 0 || text[at - 1] == '\n') break;
    at += key.size();
  }
  std::string_view rest = text.substr(at + key.size());
  return unsignedNumber(nextWord(rest));
}

std::optional<std::vector<std::int64_t>> cpuList(std::string_view text) {
  std::vector<std::int64_t> cpus;
  text = trimmed(text);
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view range = text.substr(0, comma);
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    const std::size_t dash = range.find('-');
    const auto first = signedNumber(range.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : signedNumber(range.substr(dash + 1));
    if (!first || !last || *first < 0 || *last < *first || *last - *first > 65536) {
      return std::nullopt;
    }
    // Counted from the range's start, so a range ending at the largest number stops there.
    for (std::int64_t offset = 0; offset <= *last - *first; ++offset) {
      cpus.push_back(*first + offset);
    }
  }
  return cpus;
}

}  // namespace vorbel::KernelText
