#pragma once
// The keys of the system management controller: four-character names whose values are typed
// bytes. Readers go through these interfaces, so tests and other platforms can stand in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorbel {

// The 32-bit number of a four-character code, first character most significant; none unless
// the text is four ASCII bytes.
std::optional<std::uint32_t> fourCharCode(std::string_view text);
// The text of a four-character code; none unless all four bytes are printable ASCII.
std::optional<std::string> fourCharText(std::uint32_t code);

struct SMCValue {
  std::string dataType;  // "flt ", "fpe2", "ui8 ", "ui16", "ui32", ...
  std::vector<std::uint8_t> bytes;

  // The number the bytes stand for by the data type; none for other types, too few bytes or
  // a float that is not finite.
  std::optional<double> number() const;
  bool operator==(const SMCValue&) const = default;
};

struct SMCNoSuchKey {
  bool operator==(const SMCNoSuchKey&) const = default;
};
struct SMCFailed {
  bool operator==(const SMCFailed&) const = default;
};
using SMCReadResult = std::variant<SMCValue, SMCNoSuchKey, SMCFailed>;

class SMCKeyReader {
 public:
  virtual ~SMCKeyReader() = default;
  virtual SMCReadResult read(const std::string& key) = 0;
  virtual bool transportFailed() const = 0;
};

class SMCKeyTable : public SMCKeyReader {
 public:
  // The key at an index of the controller's key table ("#KEY" holds their number).
  virtual std::optional<std::string> keyName(std::uint32_t index) = 0;
};

}  // namespace vorbel
