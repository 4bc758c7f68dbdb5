#pragma once
#include <cstdint>

namespace vorbel {

// The number the memory text of `bytes` shows ("4.0" for 3.96 GiB), read back: judgements
// against a whole number of gigabytes use the figure people see, not the exact byte count.
double shownMemoryNumber(std::uint64_t bytes);

}  // namespace vorbel
