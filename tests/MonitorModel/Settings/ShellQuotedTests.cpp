/*
 * Runs shellQuoted over a table of words and compares each result with the exact text expected.
 * Plain words stay bare, others go in single quotes, and a leading ~/ stays outside the quotes so
 * that the home folder still expands.
 */
#include <gtest/gtest.h>

#include "MonitorModel/Settings/ShellQuoted.h"

namespace vorbel {
namespace {

struct QuotingCase {
  std::string word;
  std::string quoted;
};

TEST(ShellQuoted, WritesEachWordSoTheShellReadsItBackUnchanged) {
  // A single quote ends the quoted run, is written with a backslash and opens a new run, which
  // turns it's into 'it'\''s'. The empty word needs a bare pair of quotes, or the shell would drop
  // it.
  const QuotingCase cases[] = {
      {"llama3.2:3b", "llama3.2:3b"},
      {"", "''"},
      {"~/My Models", "~/'My Models'"},
      {"it's", "'it'\\''s'"},
      {"/Users/me/AI models", "'/Users/me/AI models'"},
      {"~/", "~/"},
      {"~/a'b", "~/'a'\\''b'"},
      {"~/models", "~/models"},
      // Another account's home folder must not expand when pasted.
      {"~bob", "'~bob'"},
      {"~", "'~'"},
      {"~bob/models", "'~bob/models'"},
      {"$(rm -rf ~)", "'$(rm -rf ~)'"},
      {"`id`", "'`id`'"},
      {"a\nb", "'a\nb'"},
      {"-rf", "-rf"},
      {"a;b", "'a;b'"},
      {"x*", "'x*'"},
      {"caf\xC3\xA9", "'caf\xC3\xA9'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shellQuoted(c.word), c.quoted) << c.word;
  }
}

}  // namespace
}  // namespace vorbel
