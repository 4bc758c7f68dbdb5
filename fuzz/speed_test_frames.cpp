// links: speed_test_engine
// Feeds arbitrary bytes to the speed test's readers of Ollama's replies (each streamed
// generation line, /api/tags, /api/show) and to the result file decoder. A reader may refuse
// with its error, never crash; a decoded result must encode again and give the figures the
// window shows of it in either temperature unit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SpeedTestEngine/SpeedTestFigures.h"
#include "SpeedTestEngine/SpeedTestFile.h"
#include "SpeedTestEngine/SpeedTestReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorbel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto frame = SpeedTestReplies::frame(text, "llama3.2:3b");
    if (frame.kind == SpeedTestReplies::Frame::Kind::done && !frame.done) __builtin_trap();
  } catch (const SpeedTestError&) {
  }
  try {
    (void)SpeedTestReplies::modelCard(text);
  } catch (const SpeedTestError&) {
  }
  try {
    (void)SpeedTestReplies::installed(text, "llama3.2:3b");
  } catch (const SpeedTestError&) {
  }
  if (const auto result = SpeedTestFile::decode(text)) {
    (void)SpeedTestFile::encode(*result);
    for (const TemperatureUnit unit : {TemperatureUnit::celsius, TemperatureUnit::fahrenheit}) {
      (void)SpeedTestFigures(*result, unit);
    }
  }
  return 0;
}
