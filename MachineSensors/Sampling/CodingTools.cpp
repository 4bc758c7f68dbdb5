/*
 * Recognises coding tools by process name, file name or folder, and assigns each sampled process a
 * root. The name rules compare lower-cased text with fixed lists. processRoots() does not use
 * those lists: it climbs parent links and relies on the marks already set in the samples, such as
 * isToolRoot and isTerminal.
 */
#include "MachineSensors/Sampling/CodingTools.h"

#include <algorithm>
#include <string_view>

#include "Platform/Base/TextTransform.h"

namespace vorbel {
namespace {

// Bounds the climb, which also ends a loop of parents: two samples with equal start times that
// name each other as parent would otherwise never finish.
constexpr std::size_t maxClimb = 64;

// The parts are views into `path`, so its text must outlive them. Empty parts are skipped:
// "//opt/x/" gives "opt" and "x".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
  }
  return parts;
}

// Only a whole name matches: "Claude" gives "claude", while "claude-helper" gives none.
std::optional<std::string> toolNamed(std::string_view name) {
  std::string lower = asciiLowercased(name);
  if (codingToolNames().contains(lower)) return lower;
  return std::nullopt;
}

}  // namespace

const std::set<std::string, std::less<>>& codingToolNames() {
  static const std::set<std::string, std::less<>> names{"claude", "codex", "opencode"};
  return names;
}

const std::vector<std::pair<std::string, std::string>>& codingToolMarkers() {
  static const std::vector<std::pair<std::string, std::string>> markers{
      {".claude", "claude"}, {"claude-code", "claude"}, {".codex", "codex"},
      {".opencode", "opencode"}, {"opencode-ai", "opencode"}};
  return markers;
}

const std::set<std::string, std::less<>>& terminalBundleIDs() {
  static const std::set<std::string, std::less<>> ids{
      "com.apple.Terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty",
      "com.github.wez.wezterm", "org.alacritty", "net.kovidgoyal.kitty", "dev.warp.Warp-Stable",
      "co.zeit.hyper",
      // The same terminals and the desktops' own, by their Linux desktop entry ids.
      "org.wezfurlong.wezterm", "Alacritty", "kitty", "dev.warp.Warp", "org.gnome.Terminal",
      "org.gnome.Console", "org.gnome.Ptyxis", "org.kde.konsole", "xfce4-terminal",
      "com.gexperts.Tilix", "foot", "org.codeberg.dnkl.foot", "debian-xterm"};
  return ids;
}

std::optional<std::string> codingTool(const std::string& name,
                                      const std::optional<std::string>& executablePath) {
  if (auto tool = toolNamed(name)) return tool;
  if (!executablePath) return std::nullopt;
  const auto parts = components(*executablePath);
  if (parts.empty()) return std::nullopt;
  return toolNamed(parts.back());
}

std::optional<std::string> codingTool(const std::optional<std::string>& executablePath) {
  if (!executablePath) return std::nullopt;
  const auto parts = components(*executablePath);
  if (parts.empty()) return std::nullopt;
  if (auto tool = toolNamed(parts.back())) return tool;
  // Stops before the file name, which was tried above. For "/home/u/.claude/local/node" the file
  // name says nothing and the folder ".claude" gives "claude".
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string folder = asciiLowercased(parts[i]);
    for (const auto& [marker, tool] : codingToolMarkers()) {
      if (folder == marker) return tool;
    }
  }
  return std::nullopt;
}

ProcessRoots processRoots(const std::vector<ProcessSample>& samples) {
  std::unordered_map<std::int32_t, const ProcessSample*> byPID;
  byPID.reserve(samples.size());
  // The first sample of a repeated pid wins. The map points into `samples`, which stays unchanged
  // throughout.
  for (const ProcessSample& sample : samples) byPID.try_emplace(sample.pid, &sample);
  ProcessRoots roots;
  roots.reserve(samples.size());
  std::vector<std::int32_t> chain;
  for (const ProcessSample& sample : samples) {
    if (roots.contains(sample.pid)) continue;
    chain.clear();
    const ProcessSample* current = &sample;
    std::int32_t root = 0;
    while (true) {
      // An ancestor settled by an earlier climb gives its root at once, so shared ancestry is not
      // walked again.
      if (const auto known = roots.find(current->pid); known != roots.end()) {
        root = known->second;
        break;
      }
      // A process with a bundle id or marked as a tool root is its own root, whatever its parent.
      const bool mayClimb = chain.size() < maxClimb && !current->bundleID && !current->isToolRoot;
      chain.push_back(current->pid);
      if (!mayClimb) {
        root = current->pid;
        break;
      }
      const auto parent = current->parent > 1 && current->parent != current->pid
                              ? byPID.find(current->parent)
                              : byPID.end();
      // A parent younger than its child cannot have started it; its pid must have been reused.
      const bool usable = parent != byPID.end() &&
                          current->startTime >= parent->second->startTime &&
                          !parent->second->isSessionRoot && parent->second->scope == current->scope;
      // The climb stops below a terminal, so separate commands started from one terminal get
      // separate roots.
      if (!usable || parent->second->isTerminal) {
        root = current->pid;
        break;
      }
      current = parent->second;
    }
    // Everything passed on the way shares the result: with 30 under 20 under 10 and no usable
    // parent above, all three map to 10.
    for (std::int32_t pid : chain) roots[pid] = root;
  }
  return roots;
}

}  // namespace vorbel
