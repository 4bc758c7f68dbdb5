#pragma once
// Ollama's launch environment: the variables the Ollama server starts with. On Linux they are
// the running server's own environment (/proc/PID/environ, when it is readable), else the
// Environment= of its systemd unit, asked of systemd over D-Bus. Nothing here ever changes them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZidedezUzar/LocalAI/OllamaSettingsReading.h"

namespace vorbel {

class OllamaEnvironment {
 public:
  // What one reading of a variable gave: the value followed by a line feed (nothing when the
  // variable is not set) and a status, 0 when the reading worked.
  struct Output {
    std::string stdout_;
    std::int32_t status = 0;

    static constexpr std::size_t maxBytes = 1025;

    // The value, when the status is 0 and the output is one short line of printable text
    // (one trailing line feed removed; no control or format characters); else none.
    std::optional<std::string> text() const;

    bool operator==(const Output&) const = default;
  };

  // Reads one variable; none when no reading could be made at all.
  using Getenv = std::function<std::optional<Output>(std::string_view name)>;

  explicit OllamaEnvironment(Getenv getenv) : getenv_(std::move(getenv)) {}

  // The live environment of this machine's Ollama.
  static OllamaEnvironment live();
  // Only what Ollama's systemd unit sets (the system's unit, else the user's).
  static OllamaEnvironment systemd();

  std::optional<Output> getenv(std::string_view name) const { return getenv_(name); }

  // The seven startup settings, one reading each, in the settings' order.
  OllamaSettingsReading read() const;

  // The value of `name` in an environment block ("NAME=value" entries, each ended by a zero
  // byte), as an output: the value and a line feed, or nothing when it is not there.
  static Output fromEnvironBlock(std::string_view block, std::string_view name);
  // The same from a systemd unit's environment entries ("NAME=value"); a later entry wins.
  static Output fromUnitEnvironment(const std::vector<std::string>& entries, std::string_view name);

 private:
  Getenv getenv_;
};

}  // namespace vorbel
