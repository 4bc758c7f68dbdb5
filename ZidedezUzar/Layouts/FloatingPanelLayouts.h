#pragma once
// The user's floating-panel layouts: the four built-ins (editable, resettable, never deleted)
// and the user's own, which layout is chosen, and one level of undo for the last delete or
// reset. A plain value: the owner stores each new value and writes its `json()`.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"
#include "ZidedezUzar/Layouts/FloatingPanelStarter.h"

namespace vorbel {

class FloatingPanelLayouts {
 public:
  // What the next undo() brings back, as the settings page offers it.
  struct Undoable {
    enum class Kind { deletion, reset };
    Kind kind = Kind::deletion;
    std::string layoutName;
    bool operator==(const Undoable&) const = default;
  };

  static constexpr std::string_view newLayoutName = "New layout";
  static constexpr std::string_view upgradedLayoutName = "My panel";

  // Normalises any list: names trimmed, user layouts posing as built-ins dropped, unedited
  // built-ins replaced by their definitions, the first layout of an id kept, missing built-ins
  // appended; the chosen id falls back to "general".
  explicit FloatingPanelLayouts(const std::vector<FloatingPanelLayout>& layouts = {},
                                const std::optional<std::string>& activeID = std::nullopt);

  // The four built-ins with `general` chosen.
  static FloatingPanelLayouts defaultLayouts();
  // For a user of the former single panel: the built-ins and "My panel" with its cells, chosen.
  static FloatingPanelLayouts upgrading(LabelMode labels, const std::string& id);

  // The saved document: compact JSON {"activeID": ..., "layouts": [...]} with sorted keys.
  std::string json() const;
  // Never fails: an unreadable document gives defaultLayouts(); unreadable layouts are dropped.
  static FloatingPanelLayouts fromJson(std::string_view text);

  const std::vector<FloatingPanelLayout>& layouts() const { return layouts_; }
  const std::string& activeID() const { return chosenID_; }
  const FloatingPanelLayout& active() const;
  const FloatingPanelLayout& drawn() const { return active(); }
  const FloatingPanelLayout* layout(std::string_view id) const;
  // Without a battery the onBattery built-in is offered only while it is chosen.
  std::vector<FloatingPanelLayout> offered(std::optional<bool> hasBattery) const;
  bool isOffered(const FloatingPanelLayout& layout, std::optional<bool> hasBattery) const;
  std::optional<Undoable> undoable() const;
  bool canMoveItem(const FloatingPanelItem& item, int offset) const;

  void select(std::string_view id);
  // Each adds a user layout (its id made unique, its name cleaned and made unique), chooses
  // it, and answers its id.
  std::string add(const std::vector<FloatingPanelItem>& items, std::string_view name,
                  const std::string& id);
  std::string addBlank(std::string_view name, const std::string& id);
  std::string add(FloatingPanelStarter starter, const std::string& id);
  // A user-layout copy of the source (none when no layout has that id).
  std::optional<std::string> duplicate(std::string_view sourceID, const std::string& id);
  void rename(std::string_view id, std::string_view name);
  // The user's own layouts only; undo() brings the layout back.
  void remove(std::string_view id);
  // Back to its definition for an edited built-in; undo() brings the edited one back.
  void reset(std::string_view id);
  void undo();
  // Moves a user still on the plain `general` layout to the local-AI one when Ollama answered;
  // a General the user edited or renamed stays chosen.
  void chooseFirstRun(bool ollamaAnswers);

  // Changes of the active layout.
  void addItem(const FloatingPanelItem& item);
  void removeItem(const FloatingPanelItem& item);
  void moveItem(const FloatingPanelItem& item, int offset);  // stops at either end
  void moveItem(const FloatingPanelItem& item, const FloatingPanelItem& target);
  void setShape(FloatingPanelShape shape);
  void setSize(FloatingPanelSize size);
  void setHeatFilter(HeatFilter filter);
  void setShowsName(bool showsName);
  void setLabels(LabelMode labels);

  bool operator==(const FloatingPanelLayouts&) const = default;

 private:
  struct Backup {
    Undoable::Kind kind = Undoable::Kind::deletion;
    FloatingPanelLayout layout;
    std::size_t index = 0;
    bool wasActive = false;
    bool operator==(const Backup&) const = default;
  };

  std::optional<std::size_t> indexOf(std::string_view id) const;
  std::string uniqueID(const std::string& wanted) const;
  // The names in use in lower case, but for the layout left out.
  std::set<std::string> takenNames(std::optional<std::string_view> leftOutID = std::nullopt) const;
  std::string uniqueName(std::string_view base,
                         std::optional<std::string_view> leftOutID = std::nullopt) const;
  // A copy's name: a copy of "Heat 2" is "Heat 3" (the next free number) while "Heat" is in use,
  // so copies of copies never pile up numbers; any other name is made unique as usual.
  std::string copyName(std::string_view sourceName) const;
  std::string insert(FloatingPanelLayout layout);
  template <class Change>
  void update(std::string_view id, Change&& change);
  template <class Change>
  void updateActive(Change&& change) {
    update(std::string(chosenID_), std::forward<Change>(change));
  }
  void dropPendingReset();

  std::vector<FloatingPanelLayout> layouts_;
  std::string chosenID_;
  std::optional<Backup> backup_;
};

}  // namespace vorbel
