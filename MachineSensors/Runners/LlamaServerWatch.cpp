/*
 * Turns the replies of one server into one answer per sample, keeping state between calls. A
 * sample passes the health gate, then props when needed, then the slot list, and leaves through
 * record, which clears the miss count, or miss, which raises it. The speed compares the slot list
 * with the one kept from the sample before, so each path that reads no usable list drops the kept
 * one.
 */
#include "MachineSensors/Runners/LlamaServerWatch.h"

#include <algorithm>
#include <map>

namespace vorbel {

namespace {

// A slot's contribution to the speed: none when nothing moved, a count of tokens, or a verdict
// that the speed cannot be told.
enum class Part { nothing, tokens, unknown };

// Expects both readings to belong to the same task, which speed checks first. The token count is
// written only when the result is Part::tokens; a counter going from 10 to 50 gives 40.
Part contribution(const LlamaSlot& before, const LlamaSlot& now, std::int64_t& tokens) {
  // A slot that stopped after decoding may have produced tokens since the last reading that no
  // counter shows any more.
  if (!now.isProcessing) return before.isProcessing && before.decoded > 0 ? Part::unknown : Part::nothing;
  if (!before.isProcessing) return now.decoded == 0 ? Part::nothing : Part::unknown;
  if (before.decoded == 0 && now.decoded == 0) return Part::nothing;
  // A count leaving zero began at an unknown moment within the interval, and a falling one was
  // reset; neither gives a usable difference.
  if (before.decoded == 0 || now.decoded == 0 || now.decoded < before.decoded) return Part::unknown;
  tokens = now.decoded - before.decoded;
  return Part::tokens;
}

}  // namespace

RunnerStatus LlamaServerWatch::slotStatus(const std::vector<LlamaSlot>& slots) {
  if (std::none_of(slots.begin(), slots.end(), [](const LlamaSlot& s) { return s.isProcessing; })) return RunnerStatus::idle;
  if (std::any_of(slots.begin(), slots.end(), [](const LlamaSlot& s) { return s.isProcessing && s.decoded >= 1; })) {
    return RunnerStatus::generating;
  }
  return RunnerStatus::processingPrompt;
}

std::optional<double> LlamaServerWatch::speed(const std::vector<LlamaSlot>& before, const std::vector<LlamaSlot>& now,
                                              double seconds) {
  // Written as a negation so that a NaN interval is refused too.
  if (!(seconds > 0 && seconds <= maxSpeedSeconds) || now.empty()) return std::nullopt;
  std::map<std::int64_t, LlamaSlot> earlier;
  for (const LlamaSlot& slot : before) earlier.insert_or_assign(slot.id, slot);
  std::int64_t total = 0;
  bool contributed = false;
  for (const LlamaSlot& slot : now) {
    const auto match = earlier.find(slot.id);
    if (match == earlier.end()) return std::nullopt;
    const LlamaSlot previous = match->second;
    // Each match is used up, so a repeated id in the new list finds nothing, and whatever remains
    // after the loop is a slot that disappeared. Both cases give no speed.
    earlier.erase(match);
    if (previous.taskID != slot.taskID) return std::nullopt;  // the slot moved to another task
    std::int64_t tokens = 0;
    switch (contribution(previous, slot, tokens)) {
      case Part::unknown: return std::nullopt;
      case Part::tokens:
        total += tokens;
        contributed = true;
        break;
      case Part::nothing: break;
    }
  }
  if (!earlier.empty() || !contributed) return std::nullopt;
  // Slots decoding in parallel add up: 40 and 20 tokens over 2 seconds make 30 tokens per second.
  return static_cast<double>(total) / seconds;
}

LlamaServerAnswer LlamaServerWatch::record(LlamaServerAnswer answer) {
  misses = 0;
  last = answer;
  return answer;
}

LlamaServerAnswer LlamaServerWatch::miss() {
  ++misses;
  // The next good sample only sets a new baseline, so no speed spans the gap.
  previous.reset();
  // A GPU time verdict is not repeated on a miss; only a status read from the server is, and
  // without its speed.
  if (misses >= 3 || !last || last->useGPUTime) return LlamaServerAnswer::state(RunnerStatus::unknown);
  return LlamaServerAnswer::state(last->status);
}

LlamaServerAnswer LlamaServerWatch::sample(const LlamaServerCalls& calls, const std::function<Instant()>& now) {
  if (!confirmed) {
    confirmed = calls.health();
    // Returns without counting a miss, so a server that has not yet answered health stays unknown
    // however long it takes.
    if (!confirmed) return LlamaServerAnswer::state(RunnerStatus::unknown);
  }
  std::optional<std::int64_t> expectedSlots;
  // An unsupervised server not known to sleep is asked for props until it answers once; the others
  // are asked at every sample.
  if (!checkedForSleep || supervised || sleepsWhenIdle || seenAsleep) {
    const auto props = calls.props();
    if (!props) return miss();
    checkedForSleep = true;
    if (props->kind == LlamaPropsReply::Kind::sleeping) seenAsleep = true;
    if (sleepsWhenIdle || seenAsleep) {
      previous.reset();
      switch (props->kind) {
        case LlamaPropsReply::Kind::sleeping: return record(LlamaServerAnswer::state(RunnerStatus::sleeping));
        case LlamaPropsReply::Kind::locked: return record(LlamaServerAnswer::state(RunnerStatus::locked));
        default: return record(LlamaServerAnswer::byGPUTime());
      }
    }
    if (props->kind == LlamaPropsReply::Kind::locked) {
      previous.reset();
      return record(LlamaServerAnswer::state(RunnerStatus::locked));
    }
    if (supervised) expectedSlots = props->totalSlots;
  }
  const auto slots = calls.slots();
  if (!slots) return miss();
  switch (slots->kind) {
    case LlamaSlotsReply::Kind::locked:
      previous.reset();
      return record(LlamaServerAnswer::state(RunnerStatus::locked));
    case LlamaSlotsReply::Kind::closed:
      previous.reset();
      return record(LlamaServerAnswer::byGPUTime());
    case LlamaSlotsReply::Kind::slots: break;
  }
  // A list whose length differs from the total props just gave is treated like a missing answer.
  if (expectedSlots && static_cast<std::int64_t>(slots->slots.size()) != *expectedSlots) return miss();
  const Instant taken = now();
  std::optional<double> tokensPerSecond;
  // Without a positive interval there is nothing to divide by; the new list still becomes the
  // baseline below.
  if (previous && taken > previous->second) {
    tokensPerSecond = speed(previous->first, slots->slots, seconds(taken - previous->second));
  }
  previous.emplace(slots->slots, taken);
  const RunnerStatus status = slotStatus(slots->slots);
  return record(LlamaServerAnswer::state(status, status == RunnerStatus::generating ? tokensPerSecond : std::nullopt));
}

}  // namespace vorbel
