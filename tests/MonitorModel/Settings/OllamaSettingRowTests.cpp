/*
 * Checks how Ollama's settings become rows with a readable value and a shell command that sets
 * them. The rows come from a reading, which holds raw text per setting and a list of settings that
 * couldn't be read, or from no reading at all. A value that makes no sense is shown as missing,
 * and its command falls back to an example.
 */
#include <gtest/gtest.h>

#include "MonitorModel/Settings/OllamaSettingRow.h"

namespace vorbel {
namespace {

using S = OllamaSetting;

// Indexing by the enum's number works because the rows come back in the enum's order, even when
// the reading holds a single value.
OllamaSettingRow rowFor(S setting, std::string value, std::string_view home = "/home/me") {
  const auto rows = OllamaSettingRow::rows(OllamaSettingsReading{{{setting, std::move(value)}}, {}}, home);
  return rows[static_cast<std::size_t>(setting)];
}

TEST(OllamaSettingRows, WithoutAReadingEveryRowOffersTheExample) {
  const auto rows = OllamaSettingRow::rows(std::nullopt, "/home/me");
  ASSERT_EQ(rows.size(), 7u);
  for (const auto& row : rows) {
    EXPECT_EQ(row.value, "\u2013");
    EXPECT_TRUE(row.isMissing);
  }
  // The shell removes the single quotes and leaves the double-quoted assignment for systemd. The
  // reload makes systemd read the new drop-in file.
  EXPECT_EQ(rows[0].command,
            "sudo mkdir -p /etc/systemd/system/ollama.service.d && printf '[Service]\\nEnvironment=%s\\n' "
            "'\"OLLAMA_KEEP_ALIVE=30m\"' | sudo tee /etc/systemd/system/ollama.service.d/OLLAMA_KEEP_ALIVE.conf "
            "&& sudo systemctl daemon-reload");
  EXPECT_TRUE(rows[4].isCode && rows[6].isCode && !rows[0].isCode);
  EXPECT_EQ(rows[6].id(), "OLLAMA_MODELS");

  // A setting absent from the reading is "Not set", while one in the second list is "Can't read".
  const auto notSet = OllamaSettingRow::rows(OllamaSettingsReading{{}, {S::kvCacheType}}, "/home/me");
  EXPECT_EQ(notSet[0].value, "Not set");
  EXPECT_EQ(notSet[4].value, "Can't read");
}

TEST(OllamaSettingRows, ShowsWhatEachSettingHolds) {
  struct Case {
    S setting;
    std::string held, shown;  // "Can't read" for a value that cannot be shown
  };
  // A bare keep-alive number counts as seconds, so "300" gives 5 min, and "1.5h" is 90 minutes.
  // The home folder is shortened at a path boundary: /home/meg/models begins with the letters of
  // /home/me but stays whole.
  const Case cases[] = {
      {S::keepAlive, "5m", "5 min"},          {S::keepAlive, "-1", "Kept loaded"},
      {S::keepAlive, "300", "5 min"},         {S::keepAlive, "1h30m", "1 h 30 min"},
      {S::keepAlive, "1.5h", "1 h 30 min"},   {S::keepAlive, "0", "0 s"},
      {S::keepAlive, "10 minutes", "Can't read"}, {S::keepAlive, "5x", "Can't read"},
      {S::keepAlive, "-", "Can't read"},      {S::keepAlive, "1e300h", "Can't read"},
      {S::flashAttention, " true\t", "On"},   {S::flashAttention, "F", "Off"},
      {S::flashAttention, "yes", "Can't read"}, {S::flashAttention, "ON", "Can't read"},
      {S::kvCacheType, "q4_0", "q4_0"},       {S::kvCacheType, "Q8_0", "Can't read"},
      {S::contextLength, "32768", "32,768"},  {S::contextLength, "0", "0"},
      {S::contextLength, "-5", "Can't read"}, {S::contextLength, "8k", "Can't read"},
      {S::modelsFolder, "/home/me/models", "~/models"}, {S::modelsFolder, "/home/meg/models", "/home/meg/models"},
      {S::modelsFolder, "models", "Can't read"},
  };
  for (const Case& c : cases) {
    const auto row = rowFor(c.setting, c.held);
    EXPECT_EQ(row.value, c.shown) << c.held;
    EXPECT_EQ(row.isMissing, c.shown == "Can't read") << c.held;
  }
  EXPECT_EQ(rowFor(S::modelsFolder, "/home/me/models", "/home/me/").value, "~/models");
}

// In the path with an apostrophe, that character closes the shell quoting, is escaped, and the
// quoting opens again. The double quotes get a backslash and "%" is doubled for systemd.
TEST(OllamaSettingRows, CommandsCarryTheHeldValueQuotedForShellAndService) {
  EXPECT_NE(rowFor(S::keepAlive, "5m").command.find("'\"OLLAMA_KEEP_ALIVE=5m\"'"), std::string::npos);
  // An unreadable value falls back to the example.
  EXPECT_NE(rowFor(S::keepAlive, "soon").command.find("OLLAMA_KEEP_ALIVE=30m"), std::string::npos);
  // Quotes, backslashes and "%" survive both the shell and systemd's own quoting.
  EXPECT_NE(rowFor(S::modelsFolder, "/srv/it's \"100%\"").command.find(
                "'\"OLLAMA_MODELS=/srv/it'\\''s \\\"100%%\\\"\"'"),
            std::string::npos);
  // The user scope sets the variable in the user's systemd manager instead of writing a file. The
  // space makes quotes necessary here, while the plain path below goes without.
  EXPECT_EQ(OllamaSettingRow::setCommand("OLLAMA_MODELS", "/srv/my models", OllamaServiceScope::user),
            "systemctl --user set-environment OLLAMA_MODELS='/srv/my models'");
  const auto userRows = OllamaSettingRow::rows(std::nullopt, "/home/me", OllamaServiceScope::user);
  EXPECT_EQ(userRows[6].command, "systemctl --user set-environment OLLAMA_MODELS=/home/me/.ollama/models");
}

}  // namespace
}  // namespace vorbel
