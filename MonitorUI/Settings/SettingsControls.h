#pragma once
// The settings window's control kit: titled cards of rows, rows with a symbol, texts and a
// trailing control, switch rows, warning lines, choice groups and buttons. Every control is a
// keyboard focus stop of the page and every row can be marked by a search pick.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MonitorUI/Settings/SettingsFocusKeys.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

// The locales times and numbers in settings are written in: the fixed "en_US" of pictures, so
// they read the same on every machine, else the user's for dates and times, or for numbers.
std::string settingsTimeLocaleId(bool forPicture);
std::string settingsNumberLocaleId(bool forPicture);

// A card of rows with hairlines between them, under an optional heading.
View SettingsGroup(std::optional<std::string> title, std::optional<std::string> subtitle, ViewList rows);
// The same for rows that keep their identity, with their state and keyboard focus, when they
// change places. Row ids must not be numbers: the hairlines are numbered.
View SettingsGroup(std::optional<std::string> title, std::optional<std::string> subtitle,
                   std::vector<std::pair<ViewId, View>> rows);

// A row's label line: symbol, title and subtitle, and the trailing control.
View SettingsRowLabel(std::optional<std::string> symbol, std::string title, std::optional<std::string> subtitle,
                      View trailing);

// A row with its control id (for the search mark) and extra views below its label line.
View SettingsRow(std::string id, std::optional<std::string> symbol, std::string title,
                 std::optional<std::string> subtitle, View trailing, ViewList below = {});

// A short sample reading shown beside a switch.
struct SettingsSample {
  std::string symbol;
  std::string text;
  bool operator==(const SettingsSample&) const = default;
};

struct SwitchRowSpec {
  std::string id;
  std::optional<std::string> symbol;
  std::string title;
  std::optional<std::string> subtitle;
  std::optional<std::string> hint;
  Binding<bool> isOn;
  bool isEnabled = true;
  std::optional<SettingsSample> sample;
  ViewList below;
};
// A row whose whole surface flips the setting; Space flips it too.
View SwitchRow(SwitchRowSpec spec);

// A warning line: a coloured symbol and words.
View SettingsWarning(std::string words, std::string symbol, Color color);

// One choice: a light tile with a check mark when selected, a dark one otherwise.
View ChoiceButton(std::string id, const std::string& title, bool isSelected, double minWidth,
                  std::function<void()> action);

// One value among a few; each choice's control id is the prefix (the label when absent), a full
// stop and the option's title.
View ChoiceGroupOfTitles(std::string label, Binding<int> selected, std::vector<std::string> titles, double minWidth,
                         std::optional<std::string> stopPrefix = std::nullopt);
template <class T>
View ChoiceGroup(std::string label, Binding<T> selection, std::vector<std::pair<T, std::string>> options,
                 double minWidth, std::optional<std::string> stopPrefix = std::nullopt) {
  std::vector<std::string> titles;
  std::vector<T> values;
  for (auto& [value, title] : options) {
    values.push_back(value);
    titles.push_back(title);
  }
  Binding<int> index(
      [selection, values] {
        const auto at = std::find(values.begin(), values.end(), selection.get());
        return at == values.end() ? -1 : static_cast<int>(at - values.begin());
      },
      [selection, values](int i) {
        if (i >= 0 && static_cast<std::size_t>(i) < values.size()) selection.set(values[static_cast<std::size_t>(i)]);
      });
  return ChoiceGroupOfTitles(std::move(label), std::move(index), std::move(titles), minWidth, std::move(stopPrefix));
}

struct SettingsButtonSpec {
  std::string title;
  std::optional<std::string> id;  // the title when absent
  std::optional<std::string> symbol;
  bool isProminent = false;
  bool fillsWidth = false;
  std::function<void()> action;
};
View SettingsButton(SettingsButtonSpec spec);

// A button that copies `text` to the clipboard and says "Copied" for two seconds after the
// last click.
struct SettingsCopyButton {
  std::string text;
  std::string id;
  bool operator==(const SettingsCopyButton&) const = default;
  View body(BodyContext& cx) const;
};

// A one-line field, 240 wide. Return and every loss of focus run `commit` (it must be safe
// to repeat); with `takesFocus` it takes the keyboard when shown.
struct SettingsTextField {
  std::string id;
  std::string label;
  Binding<std::string> text;
  bool forPicture = false;
  bool takesFocus = false;
  std::function<void()> commit;
  View body(BodyContext& cx) const;
};

}  // namespace vorbel
