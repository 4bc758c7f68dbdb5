/*
 * Turns a process's cgroup text into desktop entry ids, and an id into an app's name, icon and
 * program. cgroupUnit picks the unit from the text, appIDCandidates derives the ids that unit may
 * name, and AppInfo::read looks one id up in a list of folders such as desktopEntryFolders builds,
 * then hands the text to parse. Ids become part of a file path, so both appIDCandidates and read
 * hold them to isDesktopEntryID. Nothing is kept between calls.
 */
#include "MachineSensors/Sampling/AppInfo.h"

#include <charconv>
#include <cstdlib>

#include "MachineSensors/Sampling/Linux/KernelFile.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {

namespace fs = std::filesystem;

namespace {

// systemd escapes "-" inside a name as "\x2d": exactly two hex digits, no sign or space.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The size check keeps both digits inside the view. An escape at the very end still fits,
    // since i + 4 then equals the size.
    if (text.substr(i).starts_with("\\x") && i + 4 <= text.size()) {
      unsigned value = 0;
      const char* digits = text.data() + i + 2;
      // The end check refuses "\x2g", where from_chars succeeds after a single digit. A refused
      // escape is copied as plain text, starting with its backslash.
      if (const auto [end, error] = std::from_chars(digits, digits + 2, value, 16); error == std::errc() && end == digits + 2) {
        out.push_back(static_cast<char>(value));
        // Three here and one from the loop step over the four characters of the escape.
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string fileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Finds the program behind leading "env" and NAME=value words: "env LANG=C /usr/bin/foo %U" skips
// two words and gives "foo". None when no such word is left.
std::optional<std::string> execProgram(std::string_view exec) {
  while (!exec.empty()) {
    const std::string_view word = KernelText::nextWord(exec);
    if (word.empty()) break;
    if (word == "env" || word.find('=') != std::string_view::npos) continue;
    std::string_view program = word;
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"') {
      program = program.substr(1, program.size() - 2);
    }
    return fileName(program);
  }
  return std::nullopt;
}

}  // namespace

// Only keys inside [Desktop Entry] count, so the Name of an action group further down cannot
// replace the app's own. A repeated key takes its last value, and a translated key such as
// "Name[de]" matches nothing here.
std::optional<AppInfo> AppInfo::parse(std::string_view text, const std::string& appID) {
  if (appID.empty()) return std::nullopt;
  AppInfo info{appID, "", std::nullopt, std::nullopt};
  bool inEntry = false, sawEntry = false;
  while (!text.empty()) {
    const std::string_view line = KernelText::trimmed(KernelText::nextLine(text));
    if (line.starts_with("[")) {
      inEntry = line == "[Desktop Entry]";
      sawEntry = sawEntry || inEntry;
      continue;
    }
    if (!inEntry) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = KernelText::trimmed(line.substr(0, equals));
    const std::string value(KernelText::trimmed(line.substr(equals + 1)));
    if (key == "Name") info.name = value;
    else if (key == "Icon" && !value.empty()) info.icon = value;
    else if (key == "Exec") info.program = execProgram(value);
    else if (key == "Hidden" && value == "true") return std::nullopt;
  }
  if (!sawEntry) return std::nullopt;
  // Entries without a name show their id, so a parsed entry's name is never empty.
  if (info.name.empty()) info.name = appID;
  return info;
}

bool isDesktopEntryID(std::string_view id) {
  // The explicit length 2 keeps the NUL in the set; a view made from the bare literal would stop
  // before it. Refusing a leading dot also rules out "..".
  return !id.empty() && id.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos && !id.starts_with('.');
}

std::optional<AppInfo> AppInfo::read(const std::string& appID, const std::vector<fs::path>& folders) {
  if (!isDesktopEntryID(appID)) return std::nullopt;
  for (const fs::path& folder : folders) {
    // The first folder with a readable entry decides, even when parse gives none. A hidden entry
    // in the user's folder thus masks the system's entry of the same id.
    if (const auto text = readKernelText(folder / (appID + ".desktop"))) return parse(*text, appID);
  }
  return std::nullopt;
}

std::vector<fs::path> desktopEntryFolders(const fs::path& root, const fs::path& home) {
  std::vector<fs::path> folders;
  // Joining an absolute path would replace root altogether, so its leading slash is dropped first.
  const auto under = [&](const fs::path& path) { return root / path.relative_path(); };
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A data folder that is unset, empty or relative falls back to the one under home.
  folders.push_back(dataHome && *dataHome == '/' ? under(dataHome) / "applications"
                                          : under(home) / ".local/share/applications");
  folders.push_back(under(home) / ".local/share/flatpak/exports/share/applications");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    // The last folder has no colon after it; removing all that is left ends the loop.
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    if (!dir.empty() && dir.front() == '/') folders.push_back(under(std::string(dir)) / "applications");
  }
  folders.push_back(under("/var/lib/flatpak/exports/share/applications"));
  folders.push_back(under("/var/lib/snapd/desktop/applications"));
  return folders;
}

// Walks the path from its right end, so the innermost unit wins and folders below it are passed
// over: ".../app-foo-1.scope/child" tries "child" first, then returns "app-foo-1.scope".
std::optional<std::string> cgroupUnit(std::string_view cgroupText) {
  // The unified hierarchy's line "0::/user.slice/.../app.slice/app-foo-123.scope".
  while (!cgroupText.empty()) {
    const std::string_view line = KernelText::trimmed(KernelText::nextLine(cgroupText));
    if (!line.starts_with("0::")) continue;
    std::string_view path = line.substr(3);
    while (!path.empty()) {
      const std::size_t slash = path.rfind('/');
      const std::string_view last = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
      if (last.ends_with(".scope") || last.ends_with(".service")) return std::string(last);
      if (slash == std::string_view::npos) break;
      path = path.substr(0, slash);
    }
  }
  return std::nullopt;
}

namespace {

// snap.<snap>.<app>-<n>.scope -> <snap>_<app>
std::vector<std::string> snapCandidates(std::string_view unit) {
  std::vector<std::string> candidates;
  // Drops "snap.", which the caller has already matched.
  std::string_view rest = unit.substr(5);
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return candidates;
  const std::string_view snap = rest.substr(0, dot);
  std::string_view app = rest.substr(dot + 1);
  for (std::string_view suffix : {".scope", ".service"}) {
    if (app.ends_with(suffix)) app.remove_suffix(suffix.size());
  }
  // The unit ends in "-<id>", an id that may hold dashes itself: try each cut from the right.
  for (std::size_t dash = app.rfind('-'); dash != std::string_view::npos && dash > 0;
       dash = app.rfind('-', dash - 1)) {
    // Longest first: "snap.foo.bar-baz-1a-2b.scope" gives "foo_bar-baz-1a", "foo_bar-baz" and
    // "foo_bar". An app part without a dash gives no candidate.
    candidates.push_back(std::string(snap) + "_" + std::string(app.substr(0, dash)));
  }
  return candidates;
}

// app-[<launcher>-]<id>-<n>.scope or app-[<launcher>-]<id>@<n>.service -> <id>
std::vector<std::string> appCandidates(std::string_view unit) {
  std::vector<std::string> candidates;
  std::string_view name = unit.substr(4);
  if (name.ends_with(".scope")) {
    name.remove_suffix(6);
    const std::size_t dash = name.rfind('-');  // the random suffix
    if (dash == std::string_view::npos) return candidates;
    name = name.substr(0, dash);
  } else if (name.ends_with(".service")) {
    name.remove_suffix(8);
    // Without an "@" the find gives npos and the whole name stays.
    name = name.substr(0, name.find('@'));
  } else {
    return candidates;
  }
  // An optional launcher comes first: app-gnome-org.gnome.Terminal-123.scope.
  candidates.push_back(unescaped(name));
  // Cut before unescaping: a dash written as "\x2d" belongs to a name, while a plain one may end
  // the launcher. "gnome-org.gnome.Terminal" is tried whole, then as "org.gnome.Terminal".
  if (const std::size_t dash = name.find('-'); dash != std::string_view::npos) {
    candidates.push_back(unescaped(name.substr(dash + 1)));
  }
  return candidates;
}

}  // namespace

std::vector<std::string> appIDCandidates(std::string_view unit) {
  std::vector<std::string> candidates = unit.starts_with("snap.")  ? snapCandidates(unit)
                                        : unit.starts_with("app-") ? appCandidates(unit)
                                                                   : std::vector<std::string>();
  // Checked after decoding, because an escape such as "\x2f" only then turns into a "/".
  std::erase_if(candidates, [](const std::string& id) { return !isDesktopEntryID(id); });
  return candidates;
}

}  // namespace vorbel
