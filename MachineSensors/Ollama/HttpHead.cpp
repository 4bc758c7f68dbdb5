/*
 * Reads the status line and then the header lines of a reply head, using views into the caller's
 * text instead of copies. Each line is cut off the front of the remaining text, so the loop ends
 * when that text is used up.
 */
#include "MachineSensors/Ollama/HttpHead.h"

#include <vector>

#include "Platform/Base/TextTransform.h"

namespace vorbel {

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<std::uint64_t> digits(std::string_view text) {
  // The largest 19-digit number is just under 10^19 and fits in 64 bits, which hold about 1.8 x
  // 10^19. A twentieth digit could overflow, so the length is checked before the sum is built.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::string_view nextLine(std::string_view& rest) {
  const std::size_t end = rest.find("\r\n");
  const std::string_view line = rest.substr(0, end);
  // Without a line break the whole remainder is the last line, and `rest` becomes empty so that
  // the caller's loop ends.
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
  return line;
}

}  // namespace

std::optional<HttpHead> HttpHead::parse(std::string_view head) {
  std::string_view rest = head;
  std::string_view statusLine = nextLine(rest);
  std::vector<std::string_view> pieces;
  // Takes the first two words and ignores repeated spaces: "HTTP/1.1 200 OK" gives "HTTP/1.1" and
  // "200", and the reason phrase is never looked at.
  while (!statusLine.empty() && pieces.size() < 2) {
    const std::size_t space = statusLine.find(' ');
    const std::string_view piece = statusLine.substr(0, space);
    if (!piece.empty()) pieces.push_back(piece);
    statusLine = space == std::string_view::npos ? std::string_view() : statusLine.substr(space + 1);
  }
  if (pieces.size() < 2 || !pieces[0].starts_with("HTTP/1.")) return std::nullopt;
  const auto status = digits(pieces[1]);
  if (!status || *status < 100 || *status > 599) return std::nullopt;

  HttpHead parsed;
  parsed.status = static_cast<int>(*status);
  while (!rest.empty()) {
    const std::string_view line = nextLine(rest);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = asciiLowercased(trimmed(line.substr(0, colon)));
    if (name == "transfer-encoding") return std::nullopt;
    if (name == "content-length") {
      const auto length = digits(trimmed(line.substr(colon + 1)));
      if (!length) return std::nullopt;
      parsed.contentLength = length;
    }
  }
  return parsed;
}

}  // namespace vorbel
