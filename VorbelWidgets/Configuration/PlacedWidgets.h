#pragma once
// The widgets placed on the desktop and their configurations, as the widget host keeps them in
// "$XDG_CONFIG_HOME/vorbel-widget-host/placed-widgets.json" and the app reads them:
//
//   {"version":1,"widgets":[{"id":"3f0c...","kind":"stat","family":"systemSmall",
//     "configuration":{"machine":"brambel","stat":"gpuTemp"},"x":40,"y":60}]}
//
// The file is outside input for both programs: read with a size cap, never trusted to be well
// formed. An entry that does not decode is skipped and kept as it is written, so that saving
// the others loses nothing; a file that does not decode at all (not JSON, another version) is
// set aside (only when that works) and never written over.
#include "Platform/Base/Expected.h"
#include "Platform/Base/FileLock.h"
#include "VorbelWidgets/Configuration/IntentParameter.h"
#include "VorbelWidgets/Configuration/WidgetFamily.h"
#include "ZidedezUzar/WidgetFeed/WidgetStat.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace vorbel {

struct PlacedWidget {
  std::string id;  // unique in the file
  std::string kind;
  WidgetFamily family = WidgetFamily::systemSmall;
  WidgetConfiguration configuration;
  // The window's top left on the desktop; none until the user or the host placed it.
  std::optional<int> x, y;
  bool operator==(const PlacedWidget&) const = default;
};

struct PlacedWidgets {
  static constexpr std::int64_t currentVersion = 1;
  static constexpr std::size_t maxBytes = 1 << 20;

  std::vector<PlacedWidget> widgets;
  // The file's entries that could not be read, as written there (compact JSON): saved back
  // after the others, unchanged.
  std::vector<std::string> unreadEntries;
  // What reading skipped or mended, one line each: why an entry was not read, or the id a
  // repeated one was given.
  std::vector<std::string> readNotes;

  const PlacedWidget* find(const std::string& id) const;
  PlacedWidget* find(const std::string& id);

  std::string encode() const;
  static Expected<PlacedWidgets, std::string> decode(std::string_view text);
  bool operator==(const PlacedWidgets&) const = default;
};

// What the app's widget publisher learns from the placed stat widgets: one pick per stat
// widget whose configuration reads as a stat intent (the others are skipped), duplicates joined.
std::unordered_set<WidgetStatPick> statPicks(const PlacedWidgets& placed);

class PlacedWidgetsFile {
 public:
  static constexpr std::string_view fileName = "placed-widgets.json";

  struct Loaded {
    PlacedWidgets widgets;      // empty when missing or unreadable
    std::optional<std::string> error;  // why the file could not be used
    bool writable = true;       // false: a bad file is still in place and must not be written over
  };

  explicit PlacedWidgetsFile(std::filesystem::path path) : path_(std::move(path)) {}
  static constexpr std::string_view noHome = "there is no home folder to keep widgets in: they last until the host ends";

  // "$XDG_CONFIG_HOME/vorbel-widget-host/placed-widgets.json" ("~/.config/..." without it); empty
  // when the user has no home at all. An empty path reads as no widget and is never written.
  static std::filesystem::path standardPath();

  const std::filesystem::path& path() const { return path_; }
  // A missing file is no widget. For the app: nothing is set aside.
  Expected<PlacedWidgets, std::string> read() const;
  // For the host: a file that does not decode is moved to "<name>.bad" (older ones move to ".bad.1" on);
  // when that move fails it stays, and the answer says it must not be written over.
  Loaded load() const;
  // Atomic replace; creates the folder (0700).
  std::error_code write(const PlacedWidgets& widgets) const;
  // The lock every program holds while it reads, changes and writes the file again, so that
  // two edits at once (the host's and `--add`'s) do not write over each other. Waits for
  // another holder; creates the folder (0700). Holds nothing when the folder cannot be made
  // or locked (`error` says why): no edit is made then.
  FileLock lockForEditing(std::error_code& error) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vorbel
