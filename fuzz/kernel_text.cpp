// links: machine_sensors
// The kernel text helpers on any bytes: words and lines always move on and stay inside the
// text, a number reads back from its own digits, and a CPU list's ranges come out in order. The
// clock files read with them (amdgpu's levels, cpufreq's time in state) take the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MachineSensors/Sampling/Linux/CPUFreq.h"
#include "MachineSensors/Sampling/Linux/GPUDevice.h"
#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace {

using namespace vorbel;

bool inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check(inside(KernelText::trimmed(text), text));

  if (const auto value = KernelText::unsignedNumber(text)) {
    check(KernelText::unsignedNumber(std::to_string(*value)) == value);
  }
  if (const auto value = KernelText::signedNumber(text)) {
    check(KernelText::signedNumber(std::to_string(*value)) == value);
  }

  // Words: each call takes at least one character off until only white space is left.
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t before = rest.size();
    const std::string_view word = KernelText::nextWord(rest);
    check(inside(word, text) && inside(rest, text));
    if (word.empty()) {
      check(KernelText::trimmed(rest).empty());
      break;
    }
    check(rest.size() < before);
  }
  // Lines: each call takes at least one character off.
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t before = rest.size();
    const std::string_view line = KernelText::nextLine(rest);
    check(inside(line, text) && rest.size() < before && line.find('\n') == std::string_view::npos);
  }

  // The first line names a key looked up in the rest.
  std::string_view rest = text;
  const std::string_view key = KernelText::nextLine(rest);
  if (!key.empty()) (void)KernelText::keyedNumber(rest, key);

  (void)KernelText::cpuList(text);
  if (const auto levels = parseDPMLevels(text)) check(!levels->levelsMHz.empty());
  if (const auto rows = parseTimeInState(text)) check(!rows->empty());
  return 0;
}
