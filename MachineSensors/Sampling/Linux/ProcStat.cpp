/*
 * Extracts the tick counters of each logical CPU from the text of /proc/stat, skipping the total
 * line. A malformed CPU line makes the whole result none, while text without such lines gives an
 * empty list.
 */
#include "MachineSensors/Sampling/Linux/ProcStat.h"

#include <array>

#include "MachineSensors/Sampling/Linux/KernelText.h"

namespace vorbel {

std::optional<std::vector<CPUTicks>> parseProcStatTicks(std::string_view text) {
  std::vector<CPUTicks> ticks;
  while (!text.empty()) {
    std::string_view line = KernelText::nextLine(text);
    // The per-CPU lines come right after the "cpu " total and before everything else.
    if (!line.starts_with("cpu")) {
      if (!ticks.empty()) break;
      continue;
    }
    const std::string_view label = KernelText::nextWord(line);
    if (label == "cpu") continue;
    const auto cpu = KernelText::signedNumber(label.substr(3));
    if (!cpu) return std::nullopt;
    // user nice system idle [iowait irq softirq steal ...]
    std::array<std::uint64_t, 8> fields{};
    std::size_t count = 0;
    for (; count < fields.size(); ++count) {
      const std::string_view word = KernelText::nextWord(line);
      if (word.empty()) break;
      const auto value = KernelText::unsignedNumber(word);
      if (!value) return std::nullopt;
      fields[count] = *value;
    }
    // The first four fields are required; later ones that are absent stay 0.
    if (count < 4) return std::nullopt;
    // Interrupt time is added to system: with system 40, irq 2 and softirq 3 it becomes 45.
    ticks.push_back({.cpu = *cpu,
                     .user = fields[0],
                     .system = fields[2] + fields[5] + fields[6],
                     .idle = fields[3],
                     .nice = fields[1],
                     .ioWait = fields[4],
                     .steal = fields[7]});
  }
  return ticks;
}

}  // namespace vorbel
