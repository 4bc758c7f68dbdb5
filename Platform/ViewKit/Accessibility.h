#pragma once
// Accessibility as data: what a screen reader would find in a rendered view.
#include "Platform/ViewKit/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

enum class AccessibilityTrait : unsigned {
  none = 0,
  isButton = 1,
  isHeader = 2,
  isSelected = 4,
  isImage = 8,
  isStaticText = 16,
  isLink = 32,
  updatesFrequently = 64,
  isToggle = 128,
  isAdjustable = 256,
  isTextField = 512,
};
constexpr AccessibilityTrait operator|(AccessibilityTrait a, AccessibilityTrait b) {
  return static_cast<AccessibilityTrait>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasTrait(AccessibilityTrait set, AccessibilityTrait t) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(t)) != 0;
}

// How an accessibility element made by accessibilityElement(children:) treats what is inside.
enum class AccessibilityChildBehavior { ignore, combine, contain };

struct AccessibilityAction {
  std::string name;
  std::function<void()> handler;
};

// Where a text field's selection runs, in UTF-16 offsets into its value: the anchor stays put
// while the caret moves; the two are equal when nothing is selected.
struct TextSelection {
  int anchor = 0;
  int caret = 0;
  bool operator==(const TextSelection&) const = default;
};

// An adjustable element's value as a number within its range (a slider's), with the step it
// moves by.
struct AccessibilityNumber {
  double value = 0;
  double minimum = 0;
  double maximum = 0;
  double step = 0;
  bool operator==(const AccessibilityNumber&) const = default;
};

struct AccessibilityNode {
  std::string label;
  std::string value;
  std::string hint;
  std::string identifier;
  AccessibilityTrait traits = AccessibilityTrait::none;
  bool isEnabled = true;
  std::vector<AccessibilityAction> actions;  // the custom actions
  std::function<void()> activate;            // the default action (a button's press)
  std::function<void()> increment;           // adjustable elements
  std::function<void()> decrement;
  std::optional<TextSelection> textSelection;  // a text field's caret and selection
  std::optional<AccessibilityNumber> number;   // a slider's value as a number
  // The element that speaks for a keyboard focus stop, and whether that stop has the focus.
  bool isFocusable = false;
  bool isFocused = false;
  Rect frame;                        // in the rendered view's points
  std::vector<AccessibilityNode> children;

  // An indented outline, one element a line: `label` [value] (hint) {traits}.
  std::string outline(int depth = 0) const;
  // Elements in reading order, depth first, containers left out.
  std::vector<const AccessibilityNode*> leaves() const;
  // The first element (depth first) whose label or identifier is `text`.
  const AccessibilityNode* find(const std::string& text) const;
  // Runs "press", "increment", "decrement" or a custom action by name; false when absent.
  bool perform(const std::string& action) const;
};

}  // namespace vorbel
