/*
 * Builds the feedback mail's link from an address, a subject and the facts. The address goes into
 * the link unencoded, which is why it must pass the plain address check first; subject and body
 * are percent-encoded instead.
 */
#include "ZidedezUzar/Snapshot/FeedbackLink.h"

#include <fmt/format.h>

namespace vorbel::FeedbackLink {

namespace {

// Compares ASCII ranges directly, so the result does not depend on the locale and bytes of UTF-8
// letters do not match.
bool isAlphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isUnreserved(char c) { return isAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// local@domain of letters, digits and ".", "_", "%", "+", "-" (no "?", "&", "#" or blanks).
bool isPlainAddress(std::string_view address) {
  const auto at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
  // Only the first "@" is let through by position, so "a@b@c" is refused; "_", "%" and "+" may
  // stand only before it.
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    const bool allowed = isAlphanumeric(c) || c == '.' || c == '-' ||
                         (i < at && (c == '_' || c == '%' || c == '+')) || i == at;
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

std::string percentEncoded(std::string_view text) {
  std::string encoded;
  for (char c : text) {
    if (isUnreserved(c)) {
      encoded += c;
    } else {
      // The cast keeps bytes above 0x7F from turning negative where char is signed: "é" in UTF-8
      // becomes "%C3%A9".
      encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return encoded;
}

std::string supportEmail(const std::optional<std::string>& setting) {
  if (setting && isPlainAddress(*setting)) return *setting;
  return std::string(defaultSupportEmail);
}

std::optional<std::string> url(const FeedbackFacts& facts, std::string_view subject,
                               std::string_view supportAddress) {
  if (!isPlainAddress(supportAddress)) return std::nullopt;
  // Mail bodies in such links break lines with CR LF, which the encoding below turns into
  // "%0D%0A".
  std::string body = "\r\n\r\n\r\n---";
  for (const auto& line : facts.lines()) body += "\r\n" + line;
  return "mailto:" + std::string(supportAddress) + "?subject=" + percentEncoded(subject) +
         "&body=" + percentEncoded(body);
}

}  // namespace vorbel::FeedbackLink
