#pragma once
// What a header needs to declare JSON coding without the whole JSON library: nlohmann's
// declarations, the coding errors and the object reader's name. The files that build or read
// JSON include Platform/Base/Json.h.
#include "Platform/Base/Expected.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace vorbel {

struct JsonEncodeError {
  std::string codingPath;  // "cpu.cores[3].load"; empty for the top-level value
  std::string message;

  std::string description() const;
  bool operator==(const JsonEncodeError&) const = default;
};

struct JsonDecodeError {
  enum class Kind {
    keyNotFound,    // a required member is missing
    valueNotFound,  // null where a value is required
    typeMismatch,   // the JSON value has the wrong type
    dataCorrupted,  // right type, unusable value (range, raw value, malformed text)
  };

  Kind kind;
  std::string codingPath;  // "cpu.cores[3].index", the member's own path; empty for the document
  std::string message;

  std::string description() const;
  bool operator==(const JsonDecodeError&) const = default;
};

class JsonObjectReader;

}  // namespace vorbel
