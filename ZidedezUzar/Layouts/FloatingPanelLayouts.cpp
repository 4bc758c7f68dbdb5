/*
 * Keeps an ordered list of layouts, the id of the chosen one and a single backup that undo() uses
 * up. Saved text goes through fromJson() to the constructor, which repairs the list so that later
 * calls can count on the built-ins being there. New layouts go through insert(), which names and
 * chooses them; renames, item changes and setters go through update(), which stores only real
 * differences. Both of these, and a new choice in select(), drop a pending reset, while a deleted
 * layout stays restorable until undo() or the next removal or reset.
 */
#include "ZidedezUzar/Layouts/FloatingPanelLayouts.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "Platform/Base/Json.h"
#include "Platform/Base/TextCompare.h"
#include "Platform/Base/TextTransform.h"
#include "Platform/Base/Uuid.h"

namespace vorbel {

namespace {

// The choice falls back to this id when the saved one matches no layout and when the chosen layout
// is removed, so it has to be the id of a built-in.
constexpr std::string_view generalID = "general";

// Ids and names compare as Unicode text: canonically equivalent spellings are the same.
bool sameText(std::string_view a, std::string_view b) { return a == b || nfcEqual(a, b); }

// One line for menus and lists: a tab would read as a shortcut, a line break as a second entry.
std::string oneLineName(std::string_view name) { return trimmedWhitespace(controlsAsSpaces(name)); }

// `whenBlank` is tested for after the trimming, so a name of blanks and tabs alone also gives the
// fallback.
std::string cleanedName(std::string_view name, std::string_view whenBlank) {
  std::string cleaned = oneLineName(name);
  return cleaned.empty() ? std::string(whenBlank) : cleaned;
}

// The name itself when it is free, else the name, a blank and the first free number from
// `firstNumber` up; names compare case-blind.
std::string firstFreeName(std::string_view base, const std::set<std::string>& taken, std::size_t firstNumber) {
  // `taken` must hold lower-case names, as takenNames() builds them. With "layout" and "layout 2"
  // taken, "Layout" and a first number of 2 give "Layout 3". The loop ends because the set is
  // finite.
  if (!taken.contains(lowercasedText(base))) return std::string(base);
  for (std::size_t n = firstNumber;; ++n) {
    std::string candidate = std::string(base) + " " + std::to_string(n);
    if (!taken.contains(lowercasedText(candidate))) return candidate;
  }
}

// A name ending in a blank and a number, such as "Heat 3", read as that number of "Heat".
struct NumberedName {
  // Points into the text given to of(), which has to outlive it.
  std::string_view base;
  std::size_t number = 0;

  static std::optional<NumberedName> of(std::string_view name) {
    const std::size_t blank = name.rfind(' ');
    // A blank at the very start would leave an empty base.
    if (blank == std::string_view::npos || blank == 0) return std::nullopt;
    const std::string_view digits = name.substr(blank + 1);
    constexpr std::size_t mostDigits = 9;  // counting on from it cannot overflow
    // A leading zero is refused because counting on would not keep it: "Heat 007" is a plain name,
    // not number 7 of "Heat".
    if (digits.empty() || digits.size() > mostDigits || digits.front() == '0') return std::nullopt;
    NumberedName numbered{name.substr(0, blank)};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), numbered.number);
    // The parse must reach the end of the digits, or "Heat 3b" would pass as number 3.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return numbered;
  }
};

bool isBuiltInID(std::string_view id) {
  constexpr auto builtIns = allCases<FloatingPanelBuiltIn>();
  return std::any_of(builtIns.begin(), builtIns.end(),
                     [id](FloatingPanelBuiltIn b) { return sameText(rawValue(b), id); });
}

// A saved layout as the collection keeps it, or none when it must be dropped.
std::optional<FloatingPanelLayout> cleaned(FloatingPanelLayout layout) {
  layout.name = cleanedName(layout.name, "Layout");
  layout.items = withoutRepeats(layout.items);
  if (!layout.builtIn) {
    // A user layout with a built-in's id would occupy that id, and the constructor would then not
    // append the real built-in.
    if (isBuiltInID(layout.id)) return std::nullopt;
    layout.isEdited = false;
    return layout;
  }
  const FloatingPanelLayout original = definition(*layout.builtIn);
  // The local-AI layout was once called "Local AI".
  if (layout.builtIn == FloatingPanelBuiltIn::localAI && layout.name == "Local AI") {
    layout.name = original.name;
  }
  // An unedited built-in takes the current definition whatever was saved for it, so a changed
  // definition reaches existing users. One marked as edited but equal in content to the original
  // is treated the same way.
  if (!layout.isEdited || layout.hasSameContent(original)) return original;
  // The builtIn tag decides which built-in this is, not the saved id. With the original id the
  // constructor finds it by raw value and does not append a second one.
  layout.id = original.id;
  return layout;
}

FloatingPanelLayout userLayout(const std::string& id, std::string name,
                               const std::vector<FloatingPanelItem>& items) {
  FloatingPanelLayout layout;
  layout.id = id;
  layout.name = std::move(name);
  layout.items = withoutRepeats(items);
  return layout;
}

}  // namespace

FloatingPanelLayouts::FloatingPanelLayouts(const std::vector<FloatingPanelLayout>& layouts,
                                           const std::optional<std::string>& activeID) {
  for (const FloatingPanelLayout& saved : layouts) {
    auto layout = cleaned(saved);
    // The search runs on the cleaned layout because cleaning can change the id. Later layouts with
    // an id already in the list are dropped.
    if (layout && !indexOf(layout->id)) layouts_.push_back(std::move(*layout));
  }
  // Missing built-ins go to the end, which leaves the saved order of the others alone.
  for (FloatingPanelBuiltIn builtIn : allCases<FloatingPanelBuiltIn>()) {
    if (!indexOf(rawValue(builtIn))) layouts_.push_back(definition(builtIn));
  }
  const auto chosen = activeID ? indexOf(*activeID) : std::nullopt;
  // Takes the id as the stored layout spells it, not as `activeID` does, so exact comparisons with
  // chosenID_ hold even when the saved text used another Unicode form.
  chosenID_ = chosen ? layouts_[*chosen].id : std::string(generalID);
}

FloatingPanelLayouts FloatingPanelLayouts::defaultLayouts() {
  return FloatingPanelLayouts({}, std::string(generalID));
}

FloatingPanelLayouts FloatingPanelLayouts::upgrading(LabelMode labels, const std::string& id) {
  FloatingPanelLayouts value = defaultLayouts();
  value.insert(userLayout(value.uniqueID(id), cleanedName(upgradedLayoutName, newLayoutName),
                          FloatingPanelItem::todaysPanel()));
  // setLabels() changes the active layout, so it has to follow insert(), which makes the new
  // layout active; before it, the labels would go to General.
  value.setLabels(labels);
  return value;
}

std::string FloatingPanelLayouts::json() const {
  nlohmann::json list = nlohmann::json::array();
  for (const FloatingPanelLayout& layout : layouts_) list.push_back(layout.jsonObject());
  const nlohmann::json document = {{"activeID", chosenID_}, {"layouts", std::move(list)}};
  auto text = encodeJson(document);
  // fromJson() reads "{}" as the default layouts, so a failed encoding still leaves a readable
  // document.
  return text ? std::move(*text) : std::string("{}");
}

FloatingPanelLayouts FloatingPanelLayouts::fromJson(std::string_view text) {
  const auto document = parseJson(text, {.maxBytes = 1 << 20});  // a setting of a few layouts
  if (!document || !document->is_object()) return defaultLayouts();
  const auto list = document->find("layouts");
  if (list == document->end() || !list->is_array()) return defaultLayouts();
  // A missing or null activeID keeps the saved layouts and lets the constructor choose General. A
  // value of another type, such as a number, rejects the whole document.
  std::optional<std::string> activeID;
  if (const auto active = document->find("activeID"); active != document->end()) {
    if (active->is_string()) {
      activeID = active->get<std::string>();
    } else if (!active->is_null()) {
      return defaultLayouts();
    }
  }
  std::vector<FloatingPanelLayout> layouts;
  for (const nlohmann::json& element : *list) {
    if (auto layout = FloatingPanelLayout::fromJsonObject(element)) layouts.push_back(*layout);
  }
  return FloatingPanelLayouts(layouts, activeID);
}

std::optional<std::size_t> FloatingPanelLayouts::indexOf(std::string_view id) const {
  const auto found = std::find_if(layouts_.begin(), layouts_.end(),
                                  [id](const FloatingPanelLayout& l) { return sameText(l.id, id); });
  if (found == layouts_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - layouts_.begin());
}

const FloatingPanelLayout& FloatingPanelLayouts::active() const {
  const auto index = indexOf(chosenID_);
  return layouts_[index.value_or(0)];  // the built-ins are always there
}

// The pointer refers into layouts_, so a call that adds, removes or restores a layout can leave it
// dangling.
const FloatingPanelLayout* FloatingPanelLayouts::layout(std::string_view id) const {
  const auto index = indexOf(id);
  return index ? &layouts_[*index] : nullptr;
}

std::vector<FloatingPanelLayout> FloatingPanelLayouts::offered(std::optional<bool> hasBattery) const {
  std::vector<FloatingPanelLayout> offered;
  for (const FloatingPanelLayout& layout : layouts_) {
    if (isOffered(layout, hasBattery)) offered.push_back(layout);
  }
  return offered;
}

bool FloatingPanelLayouts::isOffered(const FloatingPanelLayout& layout, std::optional<bool> hasBattery) const {
  // An unknown battery state counts as having one. The chosen layout stays offered without a
  // battery, so a menu can still mark it.
  return hasBattery.value_or(true) || layout.builtIn != FloatingPanelBuiltIn::onBattery || sameText(layout.id, chosenID_);
}

std::optional<FloatingPanelLayouts::Undoable> FloatingPanelLayouts::undoable() const {
  if (!backup_) return std::nullopt;
  // This is the name at the time of the delete or reset; undo() can give a deleted layout a
  // numbered one if the name has been taken since.
  return Undoable{backup_->kind, backup_->layout.name};
}

bool FloatingPanelLayouts::canMoveItem(const FloatingPanelItem& item, int offset) const {
  return active().canMove(item, offset);
}

// Keeps the wanted id when it is free and otherwise takes a random UUID, so indexOf() has one
// layout to find for an id.
std::string FloatingPanelLayouts::uniqueID(const std::string& wanted) const {
  return indexOf(wanted) ? Uuid::random().uuidString() : wanted;
}

std::set<std::string> FloatingPanelLayouts::takenNames(std::optional<std::string_view> leftOutID) const {
  std::set<std::string> taken;
  for (const FloatingPanelLayout& layout : layouts_) {
    if (!leftOutID || !sameText(layout.id, *leftOutID)) taken.insert(lowercasedText(layout.name));
  }
  return taken;
}

std::string FloatingPanelLayouts::uniqueName(std::string_view base,
                                             std::optional<std::string_view> leftOutID) const {
  return firstFreeName(base, takenNames(leftOutID), 2);
}

std::string FloatingPanelLayouts::copyName(std::string_view sourceName) const {
  const std::set<std::string> taken = takenNames();
  const auto numbered = NumberedName::of(sourceName);
  // Without a "Heat" in use, "Heat 2" is taken as a whole name, and its copy becomes "Heat 2 2".
  if (!numbered || !taken.contains(lowercasedText(numbered->base))) return firstFreeName(sourceName, taken, 2);
  return firstFreeName(numbered->base, taken, numbered->number + 1);
}

// Undoing a reset overwrites the whole built-in, so it is given up once the user has moved on. A
// deletion is kept, since restoring it only adds a layout.
void FloatingPanelLayouts::dropPendingReset() {
  if (backup_ && backup_->kind == Undoable::Kind::reset) backup_.reset();
}

// The id must already be unique, which callers ensure with uniqueID(); only the name is settled
// here.
std::string FloatingPanelLayouts::insert(FloatingPanelLayout layout) {
  layout.name = uniqueName(layout.name);
  layouts_.push_back(std::move(layout));
  chosenID_ = layouts_.back().id;
  dropPendingReset();
  return chosenID_;
}

template <class Change>
void FloatingPanelLayouts::update(std::string_view id, Change&& change) {
  const auto index = indexOf(id);
  if (!index) return;
  // The change runs on a copy so that the result can be compared with the stored layout. A change
  // without effect, such as setting the same size again, then leaves a pending reset undoable.
  FloatingPanelLayout copy = layouts_[*index];
  change(copy);
  // Worked out afresh after each change, so a built-in edited back to its original content counts
  // as unedited again.
  if (copy.builtIn) copy.isEdited = !copy.hasSameContent(definition(*copy.builtIn));
  if (copy == layouts_[*index]) return;
  layouts_[*index] = std::move(copy);
  dropPendingReset();
}

void FloatingPanelLayouts::select(std::string_view id) {
  const auto index = indexOf(id);
  // Choosing the layout that is already chosen returns early and keeps a pending reset.
  if (!index || sameText(id, chosenID_)) return;
  dropPendingReset();
  chosenID_ = layouts_[*index].id;
}

std::string FloatingPanelLayouts::add(const std::vector<FloatingPanelItem>& items,
                                      std::string_view name, const std::string& id) {
  return insert(userLayout(uniqueID(id), cleanedName(name, newLayoutName), items));
}

std::string FloatingPanelLayouts::addBlank(std::string_view name, const std::string& id) {
  return add({}, name, id);
}

std::string FloatingPanelLayouts::add(FloatingPanelStarter starter, const std::string& id) {
  return add(items(starter), layoutName(starter), id);
}

std::optional<std::string> FloatingPanelLayouts::duplicate(std::string_view sourceID,
                                                           const std::string& id) {
  const FloatingPanelLayout* source = layout(sourceID);
  if (!source) return std::nullopt;
  // Starts from a user layout and copies the settings one by one, so a copy of a built-in can be
  // deleted. A setting added to the layout type needs its own line here. The copy is complete
  // before insert() grows layouts_, which may invalidate `source`.
  FloatingPanelLayout copy =
      userLayout(uniqueID(id), copyName(cleanedName(source->name, newLayoutName)), source->items);
  copy.shape = source->shape;
  copy.size = source->size;
  copy.labels = source->labels;
  copy.showsName = source->showsName;
  copy.heatFilter = source->heatFilter;
  return insert(std::move(copy));
}

void FloatingPanelLayouts::rename(std::string_view id, std::string_view name) {
  const std::string newName = oneLineName(name);
  if (newName.empty()) return;
  // The layout's own name is left out of the taken ones, so "heat" can be renamed to "Heat"
  // without becoming "Heat 2".
  const std::string unique = uniqueName(newName, id);
  update(id, [&](FloatingPanelLayout& layout) { layout.name = unique; });
}

void FloatingPanelLayouts::remove(std::string_view id) {
  const auto index = indexOf(id);
  if (!index || layouts_[*index].builtIn) return;
  const bool wasActive = sameText(layouts_[*index].id, chosenID_);
  // Position and choice are saved before the erase, while the index still points at this layout.
  backup_ = Backup{Undoable::Kind::deletion, layouts_[*index], *index, wasActive};
  layouts_.erase(layouts_.begin() + static_cast<long>(*index));
  if (wasActive) chosenID_ = std::string(generalID);
}

void FloatingPanelLayouts::reset(std::string_view id) {
  const auto index = indexOf(id);
  if (!index || !layouts_[*index].builtIn || !layouts_[*index].isEdited) return;
  const FloatingPanelLayout& edited = layouts_[*index];
  // The backup copies the edited layout first, because the next line overwrites the element that
  // `edited` refers to.
  backup_ = Backup{Undoable::Kind::reset, edited, *index, sameText(edited.id, chosenID_)};
  layouts_[*index] = definition(*edited.builtIn);
}

void FloatingPanelLayouts::undo() {
  if (!backup_) return;
  Backup backup = std::move(*backup_);
  backup_.reset();
  if (backup.kind == Undoable::Kind::reset) {
    // A reset leaves the choice alone, so wasActive is not needed here.
    if (const auto index = indexOf(backup.layout.id)) layouts_[*index] = std::move(backup.layout);
    return;
  }
  // A layout added since the deletion may have taken the id. Restoring would then make a
  // duplicate, so the backup is discarded.
  if (indexOf(backup.layout.id)) return;
  backup.layout.name = uniqueName(backup.layout.name);
  const std::size_t index = std::min(backup.index, layouts_.size());
  layouts_.insert(layouts_.begin() + static_cast<long>(index), backup.layout);
  if (backup.wasActive) chosenID_ = backup.layout.id;
}

void FloatingPanelLayouts::chooseFirstRun(bool ollamaAnswers) {
  // An edited General or another choice shows that the user has already decided, so a later answer
  // from Ollama changes nothing.
  if (!ollamaAnswers || chosenID_ != generalID || active().isEdited) return;
  select(rawValue(FloatingPanelBuiltIn::localAI));
}

void FloatingPanelLayouts::addItem(const FloatingPanelItem& item) {
  updateActive([&](FloatingPanelLayout& layout) {
    // Items stay free of repeats, as withoutRepeats() leaves them on loading; moving and removing
    // find an item by value.
    if (std::find(layout.items.begin(), layout.items.end(), item) == layout.items.end()) {
      layout.items.push_back(item);
    }
  });
}

void FloatingPanelLayouts::removeItem(const FloatingPanelItem& item) {
  updateActive([&](FloatingPanelLayout& layout) { std::erase(layout.items, item); });
}

void FloatingPanelLayouts::moveItem(const FloatingPanelItem& item, int offset) {
  updateActive([&](FloatingPanelLayout& layout) {
    auto& items = layout.items;
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) return;
    const long long index = found - items.begin();
    items.erase(found);
    // The size is read after the erase, so the upper limit is the last position. In a, b, c, d,
    // moving a by 2 gives b, c, a, d, and moving it by 10 puts it at the end.
    const long long target =
        std::clamp(index + offset, 0LL, static_cast<long long>(items.size()));
    items.insert(items.begin() + static_cast<long>(target), item);
  });
}

void FloatingPanelLayouts::moveItem(const FloatingPanelItem& item, const FloatingPanelItem& target) {
  if (item == target) return;
  const auto& items = active().items;
  const auto from = std::find(items.begin(), items.end(), item);
  const auto to = std::find(items.begin(), items.end(), target);
  if (from == items.end() || to == items.end()) return;
  // The item takes the target's old position: in a, b, c, d, moving a onto c gives b, c, a, d,
  // while moving d onto b gives a, d, b, c.
  moveItem(item, static_cast<int>(to - from));
}

void FloatingPanelLayouts::setShape(FloatingPanelShape shape) {
  updateActive([&](FloatingPanelLayout& layout) { layout.shape = shape; });
}

void FloatingPanelLayouts::setSize(FloatingPanelSize size) {
  updateActive([&](FloatingPanelLayout& layout) { layout.size = size; });
}

void FloatingPanelLayouts::setHeatFilter(HeatFilter filter) {
  updateActive([&](FloatingPanelLayout& layout) { layout.heatFilter = filter; });
}

void FloatingPanelLayouts::setShowsName(bool showsName) {
  updateActive([&](FloatingPanelLayout& layout) { layout.showsName = showsName; });
}

void FloatingPanelLayouts::setLabels(LabelMode labels) {
  updateActive([&](FloatingPanelLayout& layout) { layout.labels = labels; });
}

}  // namespace vorbel
