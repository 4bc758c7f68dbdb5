// links: zidedez_uzar
// Reads arbitrary bytes as one recorder line both ways, the streaming pass and the whole JSON
// document, and stops on any disagreement: the same row and sample, or the same error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ZidedezUzar/LocalAI/RecordedRequestLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto streamed = vorbel::RecordedRequestLine::decode(line);
  const auto whole = vorbel::RecordedRequestLine::decodeDocument(line);
  if (bool(streamed) != bool(whole)) std::abort();
  if (!whole) {
    if (!(streamed.error() == whole.error())) std::abort();
    return 0;
  }
  if (!(streamed->row == whole->row)) std::abort();
  // The sample counts only for a row with an elapsed time.
  if (!whole->row.elapsedMs) return 0;
  if (bool(streamed->sample) != bool(whole->sample)) std::abort();
  if (whole->sample ? !(*streamed->sample == *whole->sample) : !(streamed->sample.error() == whole->sample.error())) {
    std::abort();
  }
  return 0;
}
