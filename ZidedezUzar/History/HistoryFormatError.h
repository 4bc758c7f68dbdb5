#pragma once
// Why the bytes of a history file could not be read.
#include <cstdint>
#include <string>

namespace vorbel {

struct HistoryFormatError {
  enum class Kind {
    unsupportedVersion,  // version: the version read (neither 1 nor 2)
    duplicateSeries,     // series: the id (two records name the same series in one block)
    notAHistoryFile,     // the first four bytes are not the magic
    truncated,           // the data ends inside a field
    minutesOutOfOrder,   // a bucket index is not above the one before it
    badSeriesName,       // an id is not valid UTF-8
    trailingBytes,       // bytes follow the last block
    bucketOutOfRange,    // a bucket index too far from 1970 for the tiers' arithmetic
    tooManySeries,       // a block lists more series than a tier keeps (StatColumns::maxSeries)
  };

  Kind kind = Kind::truncated;
  std::uint32_t version = 0;
  std::string series;

  static HistoryFormatError of(Kind kind) { return {kind, 0, {}}; }
  static HistoryFormatError unsupportedVersion(std::uint32_t version) {
    return {Kind::unsupportedVersion, version, {}};
  }
  static HistoryFormatError duplicateSeries(std::string id) {
    return {Kind::duplicateSeries, 0, std::move(id)};
  }

  // "truncated", "unsupportedVersion(3)", "duplicateSeries(cpuDieF)"...
  std::string description() const;

  bool operator==(const HistoryFormatError&) const = default;
};

}  // namespace vorbel
