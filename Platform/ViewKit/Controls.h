#pragma once
// Controls: buttons, toggles and switches, pickers, sliders, steppers, text fields, menus,
// dividers and labels. Each takes clicks on its whole rectangle, follows the environment's
// enabled flag and speaks to a screen reader as one element with its label.
//
//   Button("Reset", [&] { model.reset(); }).buttonStyle(ButtonStyle::plain)
//   Toggle("Sound", isOn, ToggleStyle::switchStyle)
//   Picker("Unit", unit, {{Unit::celsius, "°C"}, {Unit::fahrenheit, "°F"}}, PickerStyle::segmented)
//   TextField("Name", name).onSubmit([&] { save(); }).focused(nameFocused)
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/View.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorbel {

enum class ButtonStyle { automatic, plain };  // automatic: a bordered push button
enum class TextFieldStyle { automatic, plain };  // automatic: a bordered field
enum class ToggleStyle { checkbox, switchStyle, button };
enum class PickerStyle { menu, segmented };

struct ButtonStyleKey {
  using Value = ButtonStyle;
  static Value defaultValue() { return ButtonStyle::automatic; }
};
struct TextFieldStyleKey {
  using Value = TextFieldStyle;
  static Value defaultValue() { return TextFieldStyle::automatic; }
};

View Button(View label, std::function<void()> action, ButtonRole role = ButtonRole::none);
View Button(std::string title, std::function<void()> action, ButtonRole role = ButtonRole::none);

View Toggle(std::string title, Binding<bool> isOn, ToggleStyle style = ToggleStyle::checkbox);
View Toggle(View label, Binding<bool> isOn, ToggleStyle style = ToggleStyle::checkbox);

// A pop-up or segmented choice among titled options; options are compared by index. It is a
// keyboard focus stop (a segmented one a stop per segment, named by the label, a colon and the
// title): Space and Return open the menu or pick the segment, Left and Right pick the segment
// beside the focused one.
View PickerOfTitles(std::string label, Binding<int> selected, std::vector<std::string> titles, PickerStyle style);
template <class T>
View Picker(std::string label, Binding<T> selection, std::vector<std::pair<T, std::string>> options,
            PickerStyle style = PickerStyle::menu) {
  std::vector<std::string> titles;
  for (const auto& o : options) titles.push_back(o.second);
  auto values = std::make_shared<std::vector<std::pair<T, std::string>>>(std::move(options));
  Binding<int> index(
      [selection, values]() -> int {
        T current = selection.get();
        for (std::size_t i = 0; i < values->size(); ++i)
          if ((*values)[i].first == current) return int(i);
        return -1;  // none selected
      },
      [selection, values](int i) {
        if (i >= 0 && std::size_t(i) < values->size()) selection.set((*values)[std::size_t(i)].first);
      });
  return PickerOfTitles(std::move(label), std::move(index), std::move(titles), style);
}

// A horizontal slider over [minimum, maximum], moving by `step` when given.
View Slider(Binding<double> value, double minimum, double maximum, std::optional<double> step = std::nullopt);
// Two small arrows beside the label; the owner decides what a step does.
View Stepper(View label, std::function<void()> onIncrement, std::function<void()> onDecrement);

// A one-line text field editing `text`. Return runs the environment's onSubmit and then
// `onCommit`; losing focus runs `onCommit` too, and so do a click elsewhere, the window hiding
// and the field going away while it holds an edit not yet committed. Up and Down reach key
// handlers around it.
// It edits as Linux fields do: Shift with the arrows, Home or End selects, Ctrl+A selects all,
// Ctrl+C, Ctrl+X and Ctrl+V (Ctrl+Insert, Shift+Delete, Shift+Insert) copy, cut and paste
// through the environment's clipboard (ClipboardKey), Ctrl with BackSpace, Delete or an arrow
// works on words; a click places the caret, a shift-click or a drag selects, a double click
// selects a word. A text set from outside puts the caret at its end.
View TextField(std::string prompt, Binding<std::string> text, std::function<void()> onCommit = {});

// A button that shows a native menu.
View Menu(View label, std::vector<MenuItem> items);

// A thin line across the enclosing stack (vertical in a row, horizontal elsewhere).
View Divider();
// A symbol and a title, read as the title.
View Label(std::string title, std::string symbol);

}  // namespace vorbel
