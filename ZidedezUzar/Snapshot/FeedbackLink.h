#pragma once
// The "mailto:" link of the feedback mail.
#include <optional>
#include <string>
#include <string_view>

#include "ZidedezUzar/Snapshot/FeedbackFacts.h"

namespace vorbel::FeedbackLink {

// The address used when the setting holds none (or no usable one).
inline constexpr std::string_view defaultSupportEmail = "support@kelmora.com";
// The defaults key of the support address setting.
inline constexpr std::string_view supportEmailKey = "supportEmail";
inline constexpr std::string_view subject = "Vorbel feedback";

// The setting's address when it is a plain address, else the default.
std::string supportEmail(const std::optional<std::string>& setting);

// "mailto:<address>?subject=...&body=..." with the facts at the end of the body; none when the
// address is not a plain address (it must not add header fields or parameters to the link).
std::optional<std::string> url(const FeedbackFacts& facts, std::string_view subject,
                               std::string_view supportAddress = defaultSupportEmail);

// Every byte outside the unreserved set of RFC 3986 as "%XX".
std::string percentEncoded(std::string_view text);

}  // namespace vorbel::FeedbackLink
