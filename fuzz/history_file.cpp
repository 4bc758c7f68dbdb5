// links: zidedez_uzar
// The history file decoder on any bytes: it must answer a history or a format error; a history
// it answers must encode to bytes that decode to the same history, and the tiers' arithmetic
// (the charts' last minutes, the store's merge, roll-up and prunes) must hold on whatever bucket
// indices it let in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "ZidedezUzar/History/MinuteHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto history = vorbel::MinuteHistory::decoded(bytes);
  if (!history) return 0;
  const auto again = vorbel::MinuteHistory::decoded(history->encoded());
  if (!again || !(*again == *history)) std::abort();
  if (const auto newest = history->columns().newest()) {
    for (const vorbel::SeriesKey& key : history->columns().keys()) (void)history->lastMinutes(60, key, *newest + 1);
  }
  vorbel::MinuteHistory merged;
  merged.append(*history);
  (void)history->minutesBefore(vorbel::MinuteHistory::start(0));
  history->pruneHours(vorbel::MinuteHistory::start(0));
  history->rollUpHours(std::numeric_limits<std::int64_t>::max());
  history->prune(vorbel::MinuteHistory::start(0));
  (void)history->dropAfter(vorbel::MinuteHistory::start(0));
  return 0;
}
