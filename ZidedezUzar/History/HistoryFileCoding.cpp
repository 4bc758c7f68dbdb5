// The bytes of a history file. All integers little-endian; summaries as IEEE 754 single
// precision; an absent summary as three quiet NaNs (7FC00000).
#include <unicode/utf8.h>

#include <bit>
#include <cmath>
#include <unordered_set>

#include "ZidedezUzar/History/MinuteHistory.h"

namespace vorbel {
namespace {

using Kind = HistoryFormatError::Kind;

// Four bytes with no terminator: putting it in a string and taking magic.size() bytes both rely on
// that.
constexpr std::string_view magic = "VRBH";
// The version written. decoded() also takes 1, so a new number here needs its own branch there.
constexpr std::uint32_t currentVersion = 2;
constexpr std::uint32_t absentBits = 0x7FC00000;

// The argument's type sets how many bytes are written, so the casts at the call sites fix the file
// layout. A std::uint32_t 2 becomes 02 00 00 00.
template <class UInt>
void put(std::string& out, UInt value) {
  for (std::size_t i = 0; i < sizeof(UInt); ++i) {
    out.push_back(static_cast<char>(static_cast<std::uint8_t>(value >> (8 * i))));
  }
}

// Narrowing to single precision loses digits: 16777217 is read back as 16777216.
void putFloat(std::string& out, double value) {
  put(out, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
}

// Reads fixed-size little-endian fields from the front of the bytes.
class Reader {
 public:
  // Holds a reference to the caller's view, so what is taken here is gone for the caller too. That
  // is how the hour block is found right after the minute block.
  explicit Reader(std::string_view& bytes) : bytes_(bytes) {}

  template <class UInt>
  std::optional<UInt> take() {
    // A failed take consumes nothing, so a shorter field could still be read after it.
    if (bytes_.size() < sizeof(UInt)) return std::nullopt;
    UInt value = 0;
    for (std::size_t i = 0; i < sizeof(UInt); ++i) {
      value |= static_cast<UInt>(static_cast<std::uint8_t>(bytes_[i])) << (8 * i);
    }
    bytes_.remove_prefix(sizeof(UInt));
    return value;
  }

  // The result points into the input bytes and is valid only as long as they are.
  std::optional<std::string_view> takeBytes(std::size_t count) {
    if (bytes_.size() < count) return std::nullopt;
    const std::string_view taken = bytes_.substr(0, count);
    bytes_.remove_prefix(count);
    return taken;
  }

 private:
  std::string_view& bytes_;
};

bool isValidUTF8(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  // Ids come with a 16-bit length, so the size fits the signed 32-bit index that U8_NEXT works
  // with.
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    // Moves i past one code point and sets c negative for an ill-formed sequence. Empty text never
    // gets here and counts as valid.
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

Unexpected<HistoryFormatError> fail(Kind kind) { return unexpected(HistoryFormatError::of(kind)); }

}  // namespace

// Writes one block: both counts, the buckets, then each series as id length, id and one triple per
// bucket. decode() reads exactly this order.
void StatColumns::encode(std::string& out) const {
  std::vector<std::pair<std::string, std::size_t>> kept;  // id, column number
  for (std::size_t number = 0; number < keys_.size(); ++number) {
    std::string id = keys_[number].id();
    // The id length is stored in 16 bits, so a longer id is left out. This is settled before the
    // header, since the series count must match the records that follow.
    if (id.size() <= 0xFFFF) kept.emplace_back(std::move(id), number);
  }
  const std::size_t n = buckets_.count();
  // Per series, 2 bytes of length and 12 per bucket, which leaves 30 for the id; longer ids only
  // make the string grow. One series with 2 buckets reserves 8 + 16 + 56 = 80 bytes.
  out.reserve(out.size() + 8 + 8 * n + kept.size() * (12 * n + 32));
  put(out, static_cast<std::uint32_t>(n));
  put(out, static_cast<std::uint32_t>(kept.size()));
  // Buckets before 1970 are negative and go out as two's complement; decode() casts them back.
  for (std::int64_t bucket : buckets_) put(out, static_cast<std::uint64_t>(bucket));
  for (const auto& [id, number] : kept) {
    put(out, static_cast<std::uint16_t>(id.size()));
    out.append(id);
    for (const auto& stat : columns_[number]) {
      if (stat) {
        putFloat(out, stat->mean);
        putFloat(out, stat->min);
        putFloat(out, stat->max);
      } else {
        for (int i = 0; i < 3; ++i) put(out, absentBits);
      }
    }
  }
}

Expected<StatColumns, HistoryFormatError> StatColumns::decode(std::string_view& bytes,
                                                              std::size_t capacity,
                                                              std::int64_t validBuckets) {
  Reader reader(bytes);
  const auto n = reader.take<std::uint32_t>();
  // Stays empty when the first count was missing, so the one test below covers both.
  const auto s = n ? reader.take<std::uint32_t>() : std::nullopt;
  if (!s) return fail(Kind::truncated);
  // Checked before anything is read: each series takes a column of `capacity` entries.
  if (*s > maxSeries) return fail(Kind::tooManySeries);

  StatColumns result(capacity);
  std::optional<std::int64_t> previous;
  for (std::uint32_t i = 0; i < *n; ++i) {
    const auto raw = reader.take<std::uint64_t>();
    if (!raw) return fail(Kind::truncated);
    const auto bucket = static_cast<std::int64_t>(*raw);
    // Equal buckets are refused as well: the sequence must strictly rise.
    if (previous && bucket <= *previous) return fail(Kind::minutesOutOfOrder);
    if (bucket < -validBuckets || bucket > validBuckets) return fail(Kind::bucketOutOfRange);
    previous = bucket;
    result.buckets_.append(bucket);
  }

  // Views into the input, not copies. Ids without a key are held here too, so an unknown series
  // listed twice is still a duplicate.
  std::unordered_set<std::string_view> idsRead;
  std::unordered_set<SeriesKey> keysRead;
  for (std::uint32_t record = 0; record < *s; ++record) {
    const auto length = reader.take<std::uint16_t>();
    const auto id = length ? reader.takeBytes(*length) : std::nullopt;
    if (!id) return fail(Kind::truncated);
    if (!isValidUTF8(*id)) return fail(Kind::badSeriesName);
    // Two texts can name one key ("coreLoad.3", "coreLoad.+3"); both count as a duplicate, so
    // a file never holds two columns for one series.
    auto key = SeriesKey::fromID(*id);
    if (!idsRead.insert(*id).second || (key && !keysRead.insert(*key).second)) {
      return unexpected(HistoryFormatError::duplicateSeries(std::string(*id)));
    }
    Column column(capacity);
    // One entry per bucket, absent ones included, keeps the column in step with buckets_.
    for (std::uint32_t entry = 0; entry < *n; ++entry) {
      const auto mean = reader.take<std::uint32_t>();
      const auto min = reader.take<std::uint32_t>();
      const auto max = reader.take<std::uint32_t>();
      // Testing the last is enough: once a four-byte take fails, the ones after it fail too.
      if (!max) return fail(Kind::truncated);
      const MinuteStat stat{std::bit_cast<float>(*mean), std::bit_cast<float>(*min),
                            std::bit_cast<float>(*max)};
      // One non-finite number makes the whole summary absent, whatever its NaN bits.
      const bool present =
          std::isfinite(stat.mean) && std::isfinite(stat.min) && std::isfinite(stat.max);
      column.append(present ? std::optional(stat) : std::nullopt);
    }
    // Skipped only after its entries were read, so the next take starts at the next record.
    if (!key) continue;  // a series this version does not know
    result.columns_.push_back(std::move(column));
    result.keys_.push_back(*key);
    // The index is taken after the push, and the key is moved last because keys_ needs its copy
    // first.
    result.columnIndex_.emplace(std::move(*key), result.columns_.size() - 1);
  }
  return result;
}

std::string MinuteHistory::encoded() const {
  std::string out(magic);
  put(out, currentVersion);
  columns_.encode(out);
  hours_.columns().encode(out);
  return out;
}

// `bytes` is this function's own view; the reader and both block decodes advance it in turn.
Expected<MinuteHistory, HistoryFormatError> MinuteHistory::decoded(std::string_view bytes) {
  Reader reader(bytes);
  const auto head = reader.takeBytes(magic.size());
  // Length comes before content: a three-byte file is truncated, not notAHistoryFile.
  if (!head) return fail(Kind::truncated);
  if (*head != magic) return fail(Kind::notAHistoryFile);
  const auto version = reader.take<std::uint32_t>();
  if (!version) return fail(Kind::truncated);
  if (*version != 1 && *version != 2) {
    return unexpected(HistoryFormatError::unsupportedVersion(*version));
  }
  auto minutes = StatColumns::decode(bytes, capacity, validMinutes);
  if (!minutes) return unexpected(std::move(minutes).error());
  // Version 1 ends after the minute block, so its hours stay empty here; HistoryStore rolls them
  // up from the minutes after loading.
  HourHistory hours;
  if (*version == 2) {
    auto hourColumns = StatColumns::decode(bytes, HourHistory::capacity, HourHistory::validHours);
    if (!hourColumns) return unexpected(std::move(hourColumns).error());
    hours = HourHistory(std::move(*hourColumns));
  }
  // Also catches a version 1 file that goes on with an hour block.
  if (!bytes.empty()) return fail(Kind::trailingBytes);
  return MinuteHistory(std::move(*minutes), std::move(hours));
}

std::string HistoryFormatError::description() const {
  switch (kind) {
    case Kind::unsupportedVersion:
      return "unsupportedVersion(" + std::to_string(version) + ")";
    case Kind::duplicateSeries:
      return "duplicateSeries(" + series + ")";
    case Kind::notAHistoryFile:
      return "notAHistoryFile";
    case Kind::truncated:
      return "truncated";
    case Kind::minutesOutOfOrder:
      return "minutesOutOfOrder";
    case Kind::badSeriesName:
      return "badSeriesName";
    case Kind::trailingBytes:
      return "trailingBytes";
    case Kind::bucketOutOfRange:
      return "bucketOutOfRange";
    case Kind::tooManySeries:
      return "tooManySeries";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // about a new Kind left out.
  return "unknown";
}

}  // namespace vorbel
