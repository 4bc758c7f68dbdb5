#pragma once
// A figure with its unit as the views draw it.
#include "ZidedezUzar/Snapshot/StatText.h"

#include <optional>
#include <string>

namespace vorbel {

struct ValueTextContent {
  std::string number;               // already formatted; the en dash when missing
  std::optional<std::string> unit;  // absent when missing or empty
  bool isMissing = false;
  bool operator==(const ValueTextContent&) const = default;

  static ValueTextContent from(const StatText& text);
  // "No reading" when missing, else the number and the unit ("12.5 GB"), or the number alone.
  std::string spoken() const;
};

}  // namespace vorbel
