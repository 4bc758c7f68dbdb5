#pragma once

#include <string>
#include <string_view>

namespace vorbel {

// The word written so that a POSIX shell reads it back as exactly that word. A leading "~/" is
// left outside the quotes so the shell still expands it to the home folder; any other leading
// "~" (as in "~bob", another account's home) is quoted, so a pasted command never expands it.
std::string shellQuoted(std::string_view word);

}  // namespace vorbel
