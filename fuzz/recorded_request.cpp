// links: zidedez_uzar
// Feeds arbitrary bytes to the recorded-request reader: line by line through one stream (as the
// follower does) and as a whole file (as the import does).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ZidedezUzar/LocalAI/RecordedRequest.h"
#include "ZidedezUzar/LocalAI/RecordedRequestStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vorbel::RecordedRequestStream stream;
  std::string_view rest = bytes;
  for (std::size_t end; !stream.isComplete() && (end = rest.find('\n')) != std::string_view::npos;) {
    if (!stream.feed(rest.substr(0, end))) break;
    rest.remove_prefix(end + 1);
  }
  if (const auto request = vorbel::RecordedRequest::read(bytes); request && *request) {
    (void)(*request)->conditions();
    (void)(*request)->matches(**request);
  }
  return 0;
}
