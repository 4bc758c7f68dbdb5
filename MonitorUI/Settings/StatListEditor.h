#pragma once
// How the user chooses which stats a display shows and in which order: a "Shown" card (drag
// handle, name and note, form, Move up, Move down, Remove), a "Not shown" card of groups (name,
// note, a live sample, Add), and Reset to Default with Undo. The editor owns no data: every
// edit goes out through a callback and the page draws it again from new values.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/ViewKit/View.h"

namespace vorbel {

// The type a dragged shown row travels under; it carries the row's id.
inline constexpr const char* statRowType = "app.vorbel.stat-row";

struct StatListOption {
  std::string id;
  std::string title;
  bool operator==(const StatListOption&) const = default;
};

struct StatListChoice {
  std::vector<StatListOption> options;
  std::string selected;
  bool operator==(const StatListChoice&) const = default;
};
// A choice among forms, or the one form's name.
using StatListForm = std::variant<StatListChoice, std::string>;

struct StatListShownRow {
  std::string id;
  std::string name;
  std::optional<std::string> note;
  std::optional<StatListForm> form;
  bool canMoveUp = false;
  bool canMoveDown = false;
  std::string ringID;
  bool operator==(const StatListShownRow&) const = default;
};

struct StatListNotShownRow {
  std::string id;
  std::string name;
  std::string about;
  std::string ringID;
  std::optional<std::string> blocked;  // why it cannot be added now
  bool operator==(const StatListNotShownRow&) const = default;
};

struct StatListGroup {
  std::string title;
  std::vector<StatListNotShownRow> rows;
  bool operator==(const StatListGroup&) const = default;
};

struct StatListReset {
  std::string id;
  std::string undoID;
  bool canReset = false;
  bool canUndo = false;
  std::function<void()> reset;
  std::function<void()> undo;
};

struct StatListActions {
  std::function<void(const std::string&)> add;
  std::function<void(const std::string&)> remove;
  std::function<void(const std::string&, int)> move;
  std::function<void(const std::string& dragged, const std::string& target)> moveTo;
  std::function<void(const std::string& row, const std::string& option)> setForm;
};

struct StatListEditor {
  std::string stopPrefix;
  std::vector<StatListShownRow> shown;
  std::vector<StatListGroup> groups;
  std::string emptyLine;
  std::optional<std::string> shownNote;
  std::optional<StatListReset> reset;
  bool dragEnabled = true;
  StatListActions actions;
  std::function<View(const std::string&)> sample;  // the live sample of a not-shown stat

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
