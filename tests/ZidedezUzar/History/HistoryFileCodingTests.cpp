/*
 * Pins down the binary history format by building files byte by byte and comparing them with what
 * MinuteHistory encodes and decodes. A file is the magic, a version, a block of minutes and, from
 * version 2, a block of hours. Each block holds a bucket count, a series count, the buckets as
 * 64-bit integers, then each series as a length-prefixed id with three floats per bucket. The
 * small builder functions write these parts without checking that they agree, so damaged files can
 * be made from them too.
 */
#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <cmath>

#include "ZidedezUzar/History/MinuteHistory.h"

namespace vorbel {
namespace {

using Kind = HistoryFormatError::Kind;
const SeriesKey temp(SeriesKey::Case::cpuDieF);

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}
// Shifts give the lowest byte first whatever the host's byte order: 600 is 0x258 and becomes 58 02
// 00 00.
std::string u32(std::uint32_t v) { return bytes({int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)}); }
std::string u16(std::uint16_t v) { return bytes({v & 255, v >> 8}); }
// Going through unsigned keeps the two's complement bits of a negative value, so -1 becomes eight
// FF bytes, low half first.
std::string i64(std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  return u32(static_cast<std::uint32_t>(u)) + u32(static_cast<std::uint32_t>(u >> 32));
}
// Copies the bits rather than the value, so NaN and infinity can be put into a file as well.
std::string f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
std::string header(std::uint32_t version = 2) { return "VRBH" + u32(version); }
// The number of entries is not checked against the block's bucket count; the caller must match
// them, or leave them short on purpose.
std::string series(const std::string& id, const std::string& entries) {
  return u16(static_cast<std::uint16_t>(id.size())) + id + entries;
}
const std::string emptyBlock = u32(0) + u32(0);

// The file of one minute (600, 10:00 on 1 January 1970) with one series "cpuDieF".
const std::string oneMinuteFile =
    bytes({'V', 'R', 'B', 'H', 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x58, 2, 0, 0, 0, 0, 0, 0,
           7, 0, 'c', 'p', 'u', 'D', 'i', 'e', 'F', 0, 0, 0xC8, 0x42, 0, 0, 0xC6, 0x42, 0, 0,
           0xCA, 0x42, 0, 0, 0, 0, 0, 0, 0, 0});

// If the file decodes after all, the failure is recorded and a default error returned, because
// there is no error to read from a result that holds a value.
HistoryFormatError errorOf(const std::string& file) {
  auto result = MinuteHistory::decoded(file);
  EXPECT_FALSE(result.has_value());
  return result ? HistoryFormatError{} : result.error();
}

TEST(HistoryFileCoding, WritesTheDocumentedBytes) {
  // Magic 4, version 4 and two empty blocks of 8 bytes each make 24.
  EXPECT_EQ(MinuteHistory().encoded(), header() + emptyBlock + emptyBlock);
  EXPECT_EQ(MinuteHistory().encoded().size(), 24u);

  MinuteHistory history;
  history.append(600, {{temp, {100, 99, 101}}});
  // Header 8, counts 8, minute 8, id 2 + 7, three floats 12 and the empty hours block 8 make 53.
  // The hours are empty because appending a minute does not roll it up.
  ASSERT_EQ(oneMinuteFile.size(), 53u);
  EXPECT_EQ(history.encoded(), oneMinuteFile);
  EXPECT_EQ(MinuteHistory::decoded(oneMinuteFile).value(), history);
}

TEST(HistoryFileCoding, ReadsVersionOneWithoutHours) {
  // Version 1 ends after the minutes. The hours tier is still made at its full size, 720 hours or
  // 30 days.
  auto result = MinuteHistory::decoded(header(1) + emptyBlock);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->isEmpty());
  EXPECT_EQ(result->hours().columns().capacity(), 720u);
}

TEST(HistoryFileCoding, RoundTripsAFullHistoryWithAbsentEntries) {
  MinuteHistory history;
  const SeriesKey keys[] = {temp, SeriesKey::coreLoad(-3), SeriesKey::clusterLoad("a.b"),
                            SeriesKey::fanRPM(1)};
  // 3000 minutes are more than the 2880 a history keeps, so the oldest have been dropped by the
  // time it is encoded. The modulo leaves out at most one of the four series in a minute, which
  // puts gaps in every column.
  for (int m = 0; m < 3000; ++m) {
    SeriesStats stats;
    for (int k = 0; k < 4; ++k) {
      if ((m + k) % 7 != 0) stats.push_back({keys[k], {m * 0.5, m * 0.25, m + 0.125}});
    }
    history.append(1'000'000 + m, stats);
  }
  history.rollUpHours(HourHistory::hour(MinuteHistory::start(1'003'000)));
  const auto decoded = MinuteHistory::decoded(history.encoded());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->columns(), history.columns());  // every minute value fits single precision
  // Hour means can need double precision; they come back narrowed, and stay so.
  EXPECT_TRUE(std::equal(decoded->hours().hours().begin(), decoded->hours().hours().end(),
                         history.hours().hours().begin(), history.hours().hours().end()));
  EXPECT_EQ(MinuteHistory::decoded(decoded->encoded()).value(), *decoded);
  EXPECT_EQ(decoded->encoded(), history.encoded());
}

TEST(HistoryFileCoding, NonFiniteEntriesReadAsAbsentAndValuesNarrowToSinglePrecision) {
  const std::string nan = u32(0x7FC00000);
  // Minute 1 is all NaN, minute 2 has an infinity in the middle, minute 3 a NaN at the end, and
  // minute 4 is whole. One non-finite value makes the whole entry absent.
  const std::string file = header() + u32(4) + u32(1) + i64(1) + i64(2) + i64(3) + i64(4) +
                           series("cpuDieF", nan + nan + nan + f32(1) + f32(INFINITY) + f32(1) +
                                                 f32(1) + f32(1) + nan + f32(0.1f) + f32(2) + f32(3)) +
                           emptyBlock;
  const auto history = MinuteHistory::decoded(file);
  ASSERT_TRUE(history.has_value());
  // The end minute is exclusive, so this asks for minutes 1 to 4.
  const auto samples = history->lastMinutes(4, temp, 5);
  EXPECT_EQ(samples[0].stat, std::nullopt);
  EXPECT_EQ(samples[1].stat, std::nullopt);
  EXPECT_EQ(samples[2].stat, std::nullopt);
  // 0.1f widened to double is not the double 0.1, hence the cast in the expected value.
  EXPECT_EQ(samples[3].stat, (MinuteStat{static_cast<double>(0.1f), 2, 3}));

  MinuteHistory precise;
  // 1e300 is finite as a double but beyond the range of a float, so it is written as infinity and
  // the 0.1 beside it is lost too.
  precise.append(1, {{temp, {0.1, 1e300, -1e300}}});
  const auto narrowed = MinuteHistory::decoded(precise.encoded());
  EXPECT_EQ(narrowed->lastMinutes(1, temp, 2)[0].stat, std::nullopt);  // ±1e300 is infinite
}

TEST(HistoryFileCoding, SkipsSeriesItDoesNotKnow) {
  // The unknown series still has its 12 bytes of entries, which must be stepped over for the next
  // id to be found.
  const std::string file = header() + u32(1) + u32(2) + i64(7) +
                           series("gpuTemp", f32(1) + f32(1) + f32(1)) +
                           series("cpuDieF", f32(2) + f32(2) + f32(2)) + emptyBlock;
  const auto history = MinuteHistory::decoded(file);
  ASSERT_TRUE(history.has_value());
  EXPECT_EQ(history->columns().keys(), std::vector<SeriesKey>{temp});
}

TEST(HistoryFileCoding, KeepsTheNewestBucketsOfAnOverlongBlock) {
  std::string file = header() + u32(3000) + u32(1);
  for (int m = 0; m < 3000; ++m) file += i64(m);
  std::string entries;
  for (int m = 0; m < 3000; ++m) entries += f32(m) + f32(m) + f32(m);
  file += series("cpuDieF", entries) + emptyBlock;
  const auto history = MinuteHistory::decoded(file);
  ASSERT_TRUE(history.has_value());
  // 2880 is 48 hours of minutes. The first 120 of 3000 are dropped from the buckets and the
  // columns alike, so minute 120 still carries the value 120.
  EXPECT_EQ(history->minutes().count(), 2880u);
  EXPECT_EQ(history->minutes()[0], 120);
  EXPECT_EQ(history->columns().columnAt(0)[0], (MinuteStat{120, 120, 120}));
}

TEST(HistoryFileCoding, RejectsBadFilesWithTheFirstFailingCheck) {
  const std::string entry = f32(1) + f32(1) + f32(1);
  struct Case {
    const char* name;
    std::string file;
    HistoryFormatError error;
  };
  // Some files are wrong in more than one way, and the expected error belongs to the check reached
  // first. The "equal buckets" file also lacks its hours block, yet the order is reported, not the
  // truncation.
  const Case cases[] = {
      {"three bytes", "VRB", HistoryFormatError::of(Kind::truncated)},
      {"not the magic", "VRBX" + u32(2), HistoryFormatError::of(Kind::notAHistoryFile)},
      {"no version", "VRBH" + bytes({2, 0}), HistoryFormatError::of(Kind::truncated)},
      {"version 0", header(0), HistoryFormatError::unsupportedVersion(0)},
      {"version 3", header(3) + emptyBlock, HistoryFormatError::unsupportedVersion(3)},
      {"no hours block", header(2) + emptyBlock, HistoryFormatError::of(Kind::truncated)},
      {"cut in a bucket", header() + u32(1) + u32(0) + bytes({1, 0, 0}),
       HistoryFormatError::of(Kind::truncated)},
      {"cut in an entry", header() + u32(1) + u32(1) + i64(1) + series("cpuDieF", f32(1)),
       HistoryFormatError::of(Kind::truncated)},
      {"cut in an id", header() + u32(0) + u32(1) + u16(7) + "cpu",
       HistoryFormatError::of(Kind::truncated)},
      {"trailing byte", header() + emptyBlock + emptyBlock + bytes({0}),
       HistoryFormatError::of(Kind::trailingBytes)},
      {"equal buckets", header() + u32(2) + u32(0) + i64(5) + i64(5),
       HistoryFormatError::of(Kind::minutesOutOfOrder)},
      {"falling buckets", header() + u32(2) + u32(0) + i64(6) + i64(5),
       HistoryFormatError::of(Kind::minutesOutOfOrder)},
      {"falling hours", header() + emptyBlock + u32(2) + u32(0) + i64(6) + i64(5),
       HistoryFormatError::of(Kind::minutesOutOfOrder)},
      {"bad UTF-8", header() + u32(0) + u32(1) + series(bytes({0xC3, 0x28}), ""),
       HistoryFormatError::of(Kind::badSeriesName)},
      {"same id twice", header() + u32(1) + u32(2) + i64(1) + series("cpuDieF", entry) +
                            series("cpuDieF", entry) + emptyBlock,
       HistoryFormatError::duplicateSeries("cpuDieF")},
      {"unknown id twice", header() + u32(0) + u32(2) + series("gpuTemp", "") +
                               series("gpuTemp", "") + emptyBlock,
       HistoryFormatError::duplicateSeries("gpuTemp")},
      // Two texts for one core: keeping both would write the series twice on the next save.
      {"one key, two texts", header() + u32(1) + u32(2) + i64(1) + series("coreLoad.3", entry) +
                                 series("coreLoad.+3", entry) + emptyBlock,
       HistoryFormatError::duplicateSeries("coreLoad.+3")},
      // Minute and hour arithmetic must never overflow on a damaged file.
      {"minute near the limit", header() + u32(1) + u32(0) + i64(INT64_MAX),
       HistoryFormatError::of(Kind::bucketOutOfRange)},
      {"hour near the limit", header() + emptyBlock + u32(1) + u32(0) + i64(INT64_MIN + 1),
       HistoryFormatError::of(Kind::bucketOutOfRange)},
      {"hour just past the limit",
       header() + emptyBlock + u32(1) + u32(0) + i64(HourHistory::validHours + 1),
       HistoryFormatError::of(Kind::bucketOutOfRange)},
      // Each series takes a column of thousands of entries, however few bytes it has.
      {"more series than a tier keeps", header() + u32(0) + u32(StatColumns::maxSeries + 1),
       HistoryFormatError::of(Kind::tooManySeries)},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.file), c.error) << c.name;
}

TEST(HistoryFileCoding, TheHoursBlockMayStartBelowTheMinutes) {
  // Minute 600 lies in hour 10 while the hours block starts at hour 2: order is checked within a
  // block, not between the two.
  const std::string file = header() + u32(1) + u32(0) + i64(600) + u32(1) + u32(0) + i64(2);
  EXPECT_TRUE(MinuteHistory::decoded(file).has_value());
  // The limit itself is allowed; one hour more is refused in the table of bad files.
  const std::string edge = header() + emptyBlock + u32(1) + u32(0) + i64(HourHistory::validHours);
  EXPECT_TRUE(MinuteHistory::decoded(edge).has_value());
}

TEST(HistoryFileCoding, CuttingAValidFileAnywhereFailsAsTruncated) {
  MinuteHistory history;
  history.append(600, {{temp, {1, 2, 3}}});
  // Minute 600 belongs to hour 10 and the roll-up gets the hour after it, so that cuts can also
  // fall inside a filled hours block.
  history.rollUpHours(11);
  const std::string file = history.encoded();
  // The full length is left out because it decodes. A cut right after the minutes has the shape of
  // a version 1 file, but its header says 2, so the missing hours still count as truncated.
  for (std::size_t length = 0; length < file.size(); ++length) {
    EXPECT_EQ(errorOf(file.substr(0, length)).kind, Kind::truncated) << length;
  }
}

}  // namespace
}  // namespace vorbel
