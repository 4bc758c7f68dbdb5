/*
 * Prints a tree of accessibility nodes as indented text, gathers its leaves, finds a node by text
 * and runs a node's actions by name. The walks go depth first in the children's order. The node
 * pointers handed out point into the tree itself, so they hold only while it lives and its child
 * lists stay unchanged.
 */
#include "Platform/ViewKit/Accessibility.h"

#include <fmt/core.h>

namespace vorbel {
namespace {

std::string traitNames(AccessibilityTrait t) {
  static const std::pair<AccessibilityTrait, const char*> names[] = {
      {AccessibilityTrait::isButton, "button"},         {AccessibilityTrait::isHeader, "header"},
      {AccessibilityTrait::isSelected, "selected"},     {AccessibilityTrait::isImage, "image"},
      {AccessibilityTrait::isStaticText, "text"},       {AccessibilityTrait::isLink, "link"},
      {AccessibilityTrait::updatesFrequently, "updates"}, {AccessibilityTrait::isToggle, "toggle"},
      {AccessibilityTrait::isAdjustable, "adjustable"},   {AccessibilityTrait::isTextField, "textfield"},
  };
  std::string out;
  // Names come out in the table's order, whatever the order the traits were set in:
  // "button,selected".
  for (const auto& [trait, name] : names)
    if (hasTrait(t, trait)) out += (out.empty() ? "" : ",") + std::string(name);
  return out;
}

void collect(const AccessibilityNode& n, std::vector<const AccessibilityNode*>& out) {
  if (n.children.empty()) {
    out.push_back(&n);
    return;
  }
  for (const auto& c : n.children) collect(c, out);
}

}  // namespace

std::string AccessibilityNode::outline(int depth) const {
  std::string out;
  // A root without a label gets no line of its own. Deeper nodes without one print "-", so the
  // tree's shape stays readable.
  if (depth > 0 || !label.empty()) {
    // Depths 0 and 1 both start at the margin, and each level below adds two spaces: depth 3 gives
    // four.
    out += std::string(size_t(std::max(0, depth - 1)) * 2, ' ');
    out += label.empty() ? "-" : label;
    if (!value.empty()) out += fmt::format(" [{}]", value);
    if (!hint.empty()) out += fmt::format(" ({})", hint);
    std::string t = traitNames(traits);
    // Doubled braces are literal ones in fmt, so the traits print as "{button}".
    if (!t.empty()) out += fmt::format(" {{{}}}", t);
    for (const auto& a : actions) out += fmt::format(" <{}>", a.name);
    if (!isEnabled) out += " (disabled)";
    out += "\n";
  }
  for (const auto& c : children) out += c.outline(depth + 1);
  return out;
}

std::vector<const AccessibilityNode*> AccessibilityNode::leaves() const {
  std::vector<const AccessibilityNode*> out;
  // Starts at the children, so a node without any gives an empty list, not itself.
  for (const auto& c : children) collect(c, out);
  return out;
}

bool AccessibilityNode::perform(const std::string& action) const {
  const std::function<void()>* f = action == "press"       ? &activate
                                   : action == "increment" ? &increment
                                   : action == "decrement" ? &decrement
                                                           : nullptr;
  if (f) {
    // The three built-in names end here either way: a custom action called "press" is not tried
    // when `activate` is unset.
    if (!*f || !isEnabled) return false;
    (*f)();
    return true;
  }
  for (const auto& a : actions)
    if (a.name == action && a.handler) {
      a.handler();
      return true;
    }
  return false;
}

const AccessibilityNode* AccessibilityNode::find(const std::string& text) const {
  // The node is tested before its children, so an outer match wins over an inner one. The match is
  // exact, and an empty text finds the first node whose label or identifier is empty.
  if (label == text || identifier == text) return this;
  for (const auto& c : children)
    if (const auto* f = c.find(text)) return f;
  return nullptr;
}

}  // namespace vorbel
