/*
 * Writes a word for the shell, bare when each character is plain and in single quotes otherwise.
 */
#include "MonitorModel/Settings/ShellQuoted.h"

namespace vorbel {
namespace {

bool isPlainShellCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '_': case '.': case '/': case '~': case ':': case '+': return true;
    default: return false;
  }
}

bool isPlainWord(std::string_view word) {
  // An empty word needs its quotes, or the shell would see no argument at all.
  if (word.empty()) return false;
  // A leading "~" other than "~/" would expand to some account's home folder.
  if (word.front() == '~' && !word.starts_with("~/")) return false;
  for (char c : word) {
    if (!isPlainShellCharacter(c)) return false;
  }
  return true;
}

}  // namespace

std::string shellQuoted(std::string_view word) {
  if (isPlainWord(word)) return std::string(word);
  // Only the rest is quoted: "~/My Models" becomes ~/'My Models'.
  if (word.starts_with("~/")) return "~/" + shellQuoted(word.substr(2));
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so they are closed, an escaped quote is
      // added and they open again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace vorbel
