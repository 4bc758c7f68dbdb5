/*
 * Reads and writes the list of placed widgets as a versioned JSON file, and derives from it the
 * stats its widgets show. Text goes through decodeFile, which decodes each widget on its own, so
 * that one bad entry does not cost the others; what could not be read is carried along as text and
 * written back by encode. Both read and load treat a missing file as no widgets, but only load
 * moves an undecodable file aside. Neither they nor write take a lock, so an edit needs
 * lockForEditing held from the reading to the writing.
 */
#include "VorbelWidgets/Configuration/PlacedWidgets.h"

#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/Json.h"
#include "Platform/Base/SafeFiles.h"
#include "Platform/Base/UserFolders.h"
#include "VorbelWidgets/Configuration/PickStatIntent.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace vorbel {

namespace {

constexpr std::string_view statKind = "stat";

// Throws on the first member that does not fit, which makes decodeFile skip the whole widget. A
// missing configuration leaves the map empty, and a missing position is allowed.
PlacedWidget decodeWidget(const JsonObjectReader& r) {
  PlacedWidget widget;
  widget.id = r.required<std::string>("id");
  // An id is what find looks a widget up by, so an empty one is refused like a missing one.
  if (widget.id.empty()) throw JsonDecodeError{JsonDecodeError::Kind::dataCorrupted, r.memberPath("id"), "empty id"};
  widget.kind = r.required<std::string>("kind");
  widget.family = r.requiredEnum("family", [](const std::string& text) { return fromRawValue<WidgetFamily>(text); });
  if (const nlohmann::json* configuration = r.find("configuration")) {
    const JsonObjectReader values(*configuration, r.memberPath("configuration"));
    for (const auto& [name, value] : configuration->items()) {
      widget.configuration[name] = values.required<std::string>(name);
    }
  }
  widget.x = r.optional<int>("x");
  widget.y = r.optional<int>("y");
  return widget;
}

// An id of its own for a widget whose id an earlier one has: the same id with the first free
// "-2", "-3"... after it, so that reading the file again gives it the same one.
std::string freeId(const std::string& id, const std::set<std::string>& taken) {
  for (int suffix = 2;; ++suffix) {
    std::string candidate = id + "-" + std::to_string(suffix);
    if (!taken.contains(candidate)) return candidate;
  }
}

// Makes ids unique, as find returns only the first match. All ids in the file are collected first,
// so that a new id never takes one that a later widget already has: with "a", "a", "a-2" the
// second widget becomes "a-3" and the third keeps "a-2".
void giveRepeatedIdsTheirOwn(PlacedWidgets& placed) {
  std::set<std::string> taken;
  for (const PlacedWidget& widget : placed.widgets) taken.insert(widget.id);
  std::set<std::string> seen;
  for (PlacedWidget& widget : placed.widgets) {
    if (seen.insert(widget.id).second) continue;
    const std::string own = freeId(widget.id, taken);
    placed.readNotes.push_back("the id " + widget.id + " is given twice; the second widget is now " + own);
    widget.id = own;
    taken.insert(own);
    seen.insert(own);
  }
}

// Errors in the version or in the list itself end the whole decoding; errors inside one entry are
// caught in the loop and cost that entry only.
PlacedWidgets decodeFile(const JsonObjectReader& r) {
  const auto version = r.required<std::int64_t>("version");
  if (version != PlacedWidgets::currentVersion) {
    throw JsonDecodeError{JsonDecodeError::Kind::dataCorrupted, r.memberPath("version"),
                          "version " + std::to_string(version) + " is not one this program reads"};
  }
  const nlohmann::json* list = r.find("widgets");
  if (!list) throw JsonDecodeError{JsonDecodeError::Kind::keyNotFound, r.memberPath("widgets"), "no widgets"};
  if (!list->is_array()) throw JsonDecodeError{JsonDecodeError::Kind::typeMismatch, r.memberPath("widgets"), "not an array"};
  PlacedWidgets placed;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& entry = (*list)[i];
    std::optional<JsonDecodeError> error;
    try {
      placed.widgets.push_back(decodeJsonWith(entry, jsonElementPath(r.memberPath("widgets"), i), decodeWidget));
    } catch (const JsonDecodeError& thrown) {
      error = thrown;
    } catch (...) {
      error = jsonDecodeErrorFromCurrentException();
    }
    if (!error) continue;
    // Kept as JSON text, so that the next encode can put the entry back with the members this
    // program could not read. The note counts from 1: the entry at index 0 is "widget 1".
    placed.unreadEntries.push_back(entry.dump());
    placed.readNotes.push_back("widget " + std::to_string(i + 1) + " is skipped and kept as it is: " + error->description());
  }
  giveRepeatedIdsTheirOwn(placed);
  return placed;
}

std::string errorText(const std::filesystem::path& path, const std::string& why) {
  return path.string() + ": " + why;
}

}  // namespace

const PlacedWidget* PlacedWidgets::find(const std::string& id) const {
  for (const PlacedWidget& widget : widgets) {
    if (widget.id == id) return &widget;
  }
  return nullptr;
}

PlacedWidget* PlacedWidgets::find(const std::string& id) {
  // The const overload does the search; casting const away is sound because this object is itself
  // not const here.
  return const_cast<PlacedWidget*>(std::as_const(*this).find(id));
}

std::string PlacedWidgets::encode() const {
  nlohmann::json list = nlohmann::json::array();
  for (const PlacedWidget& widget : widgets) {
    JsonObjectWriter writer;
    writer.set("id", widget.id).set("kind", widget.kind).set("family", widget.family).set("x", widget.x).set("y", widget.y);
    nlohmann::json configuration = nlohmann::json::object();
    for (const auto& [name, value] : widget.configuration) configuration[name] = value;
    nlohmann::json object = std::move(writer).json();
    object["configuration"] = std::move(configuration);
    list.push_back(std::move(object));
  }
  // Unread entries go after the readable ones, whatever their place was in the file. Each must be
  // valid JSON text, as dump made it, or parse throws.
  for (const std::string& entry : unreadEntries) list.push_back(nlohmann::json::parse(entry));
  nlohmann::json document = {{"version", currentVersion}, {"widgets", std::move(list)}};
  // Every value was read from JSON or is a string or a whole number: the encoding cannot fail.
  return encodeJsonPretty(document).value();
}

Expected<PlacedWidgets, std::string> PlacedWidgets::decode(std::string_view text) {
  auto decoded = decodeJson(text, decodeFile, {.maxBytes = maxBytes});
  if (!decoded) return unexpected(decoded.error().description());
  return std::move(decoded).value();
}

// Two widgets with the same machine and stat give one pick. A stat widget whose stored choice is
// not in its list adds none, while one with nothing stored counts with the default choice.
std::unordered_set<WidgetStatPick> statPicks(const PlacedWidgets& placed) {
  std::unordered_set<WidgetStatPick> picks;
  for (const PlacedWidget& widget : placed.widgets) {
    if (widget.kind != statKind) continue;
    if (const auto intent = PickStatIntent::fromConfiguration(widget.configuration)) {
      picks.insert({machineID(intent->machine), widgetStat(intent->stat)});
    }
  }
  return picks;
}

std::filesystem::path PlacedWidgetsFile::standardPath() {
  const auto base = xdgBaseFolder("XDG_CONFIG_HOME", ".config");
  // Without a base folder the path is empty, which the methods below take as having no file:
  // reading gives no widgets, and writing and locking report an error.
  return base ? *base / "vorbel-widget-host" / fileName : std::filesystem::path();
}

// Leaves the file as it is whatever happens: text that cannot be decoded is returned as an error,
// with the path in front.
Expected<PlacedWidgets, std::string> PlacedWidgetsFile::read() const {
  if (path_.empty()) return PlacedWidgets{};
  std::error_code error;
  const std::optional<std::string> text = readSmallFile(path_, PlacedWidgets::maxBytes, SymlinkPolicy::follow, error);
  if (!text) {
    if (error == std::errc::no_such_file_or_directory) return PlacedWidgets{};
    return unexpected(errorText(path_, error.message()));
  }
  auto decoded = PlacedWidgets::decode(*text);
  if (!decoded) return unexpected(errorText(path_, decoded.error()));
  return decoded;
}

// The last value returned tells whether the path is free to be written: true after a good decoding
// or once a bad file has been moved away, false while content that could not be read still lies
// there.
PlacedWidgetsFile::Loaded PlacedWidgetsFile::load() const {
  if (path_.empty()) return {{}, std::nullopt, false};
  std::error_code error;
  const std::optional<std::string> text = readSmallFile(path_, PlacedWidgets::maxBytes, SymlinkPolicy::follow, error);
  if (!text) {
    if (error == std::errc::no_such_file_or_directory) return {};
    // Unreadable (too large, not a file, no permission): left alone and never replaced.
    return {{}, errorText(path_, error.message()), false};
  }
  auto decoded = PlacedWidgets::decode(*text);
  if (decoded) return {std::move(decoded).value(), std::nullopt, true};
  std::filesystem::path aside = path_;
  aside += ".bad";
  // An error code is true when it holds an error, so "moved" being set means that the move failed
  // and the file is still in its place.
  const std::error_code moved = setAside(path_, aside);
  std::string why = decoded.error();
  why += moved ? "; kept in place (" + moved.message() + ")" : "; set aside as " + aside.filename().string();
  return {{}, errorText(path_, why), !moved};
}

std::error_code PlacedWidgetsFile::write(const PlacedWidgets& widgets) const {
  if (path_.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  // The folder may not exist before the first write. The modes keep both folder and file to the
  // user alone.
  if (std::error_code error = createFolders(path_.parent_path(), 0700)) return error;
  return AtomicFile(path_, 0600).replaceContent(widgets.encode());
}

FileLock PlacedWidgetsFile::lockForEditing(std::error_code& error) const {
  if (path_.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return {};
  }
  // The assignment also clears an earlier error when the folder is there. It must exist before the
  // next step, since the folder itself is what gets locked.
  if ((error = createFolders(path_.parent_path(), 0700))) return {};
  // The folder, not a file in it: nothing is left beside the widgets.
  return FileLock::acquireFolder(path_.parent_path(), error);
}

}  // namespace vorbel
