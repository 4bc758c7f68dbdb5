/*
 * Parses colon tables, keyed numbers and CPU lists by cutting pieces off string views with the
 * header's inline helpers.
 */
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel::KernelText {

std::vector<ColonField> colonFields(std::string_view text) {
  std::vector<ColonField> fields;
  while (!text.empty()) {
    const std::string_view line = nextLine(text);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Both sides are views into the caller's text, which must outlive the fields.
    fields.push_back({trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
  }
  return fields;
}

std::optional<std::uint64_t> keyedNumber(std::string_view text, std::string_view key) {
  std::size_t at = 0;
  while (true) {
    at = text.find(key, at);
    if (at == std::string_view::npos) return std::nullopt;
    // The key counts only at the start of a line, so "Cached:" passes over "SwapCached:".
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
    // A single number is a range of one: "8" gives first and last 8.
    const auto last = dash == std::string_view::npos ? first : signedNumber(range.substr(dash + 1));
    // The limit on the span keeps a malformed range from filling memory; one bad range rejects the
    // whole list.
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
