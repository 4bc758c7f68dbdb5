#pragma once
// Unicode-aware trimming and lower-casing of UTF-8 text (ICU, root locale).
#include <string>
#include <string_view>
#include <vector>

namespace vorbel {

// The text without Unicode white space and line breaks at either end.
std::string trimmedWhitespace(std::string_view text);

// Each run of control characters (tab, line breaks, the other C0 and C1 codes) as one space:
// for a one-line name typed or pasted elsewhere. Ill-formed UTF-8 is left as it is.
std::string controlsAsSpaces(std::string_view text);

// Each ill-formed UTF-8 sequence replaced by U+FFFD; well-formed text comes back as it was.
std::string wellFormedText(std::string_view text);

// Lower-cased in the root locale and NFC-normalised, for comparing names case-blind.
std::string lowercasedText(std::string_view text);

// Only A-Z lower-cased, whatever the process locale: for names and words the kernel, drivers
// and file formats write in ASCII, for key shortcuts and for our own English words. Other
// bytes, UTF-8 included, stay as they are. (The C library's tolower follows the locale Qt sets:
// in Turkish it leaves "I" as it is, since that lower-cases to the dotless "ı".)
std::string asciiLowercased(std::string_view text);
char asciiLowercased(char c);

// The pieces between the separators, empty ones included: "a//b" gives "a", "", "b"; the
// empty text gives one empty piece. The views point into `text`.
std::vector<std::string_view> splitText(std::string_view text, char separator);

// The user-perceived characters (extended grapheme clusters) in order, each as UTF-8; ill-formed
// UTF-8 becomes U+FFFD.
std::vector<std::string> characters(std::string_view text);

}  // namespace vorbel
