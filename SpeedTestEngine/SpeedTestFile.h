#pragma once
// A speed test result as one JSON file of format version 1: encoded pretty-printed with keys
// sorted, written to a new file that never replaces an existing one, and decoded with a
// version check.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "Platform/Base/Expected.h"
#include "Platform/Base/JsonFwd.h"
#include "SpeedTestEngine/SpeedTestResult.h"

namespace vorbel::SpeedTestFile {

// A readable file that declares another format version.
struct UnsupportedFormat {
  std::int64_t formatVersion = 0;
  bool operator==(const UnsupportedFormat&) const = default;
};

using DecodeError = std::variant<UnsupportedFormat, JsonDecodeError>;

struct WriteError {
  std::error_code code;  // std::errc::file_exists when something is at the path already
  std::string path;
  std::string message;   // the encoder's text when encoding failed

  bool fileExists() const { return code == std::errc::file_exists; }
  bool operator==(const WriteError&) const = default;
};

Expected<std::string, JsonEncodeError> encode(const SpeedTestResult& result);

// Creates the file exclusively (mode 0600); never creates folders. The bytes are written to a
// temporary file in the same folder and linked into place, so a failed write never leaves a
// partial file under the final name.
Expected<void, WriteError> write(const SpeedTestResult& result, const std::filesystem::path& path);
// The name of the file a temporary file of `write` was meant for: ".<name>.XXXXXX" with six
// letters or digits in place of the Xs gives <name>; none for any other name.
std::optional<std::string> temporaryTarget(const std::string& temporaryName);

Expected<SpeedTestResult, DecodeError> decode(std::string_view bytes);

// The test parameters' own JSON form, every key required.
nlohmann::json specJson(const SpeedTestSpec& spec);
SpeedTestSpec decodeSpec(const JsonObjectReader& reader);

// "2026-11-29T08:05:09Z": UTC, whole seconds.
std::string dateText(WallTime time);

}  // namespace vorbel::SpeedTestFile
