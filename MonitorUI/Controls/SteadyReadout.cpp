/*
 * Decides whether a new figure replaces the one on screen or waits. Drawing asks shownContent,
 * which changes nothing, while update records the content and its time; both use the same holds
 * test, so for the same instant they agree. A figure still waiting is applied by the task at the
 * deadline, which lies beyond the hold window, so update then accepts it.
 */
#include "MonitorUI/Controls/SteadyReadout.h"

#include "ZidedezUzar/Snapshot/StatFormat.h"

#include <algorithm>
#include <cmath>

namespace vorbel {

double SteadyReadout::step(std::string_view number) {
  auto dot = number.find('.');
  if (dot == std::string_view::npos) return 1;
  // Characters, not bytes: UTF-8 continuation bytes do not count.
  auto digits = std::count_if(number.begin() + dot + 1, number.end(),
                              [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  return std::pow(10.0, -double(digits));
}

bool SteadyReadout::isBigChange(const ValueTextContent& from, const ValueTextContent& to) {
  if (from == to) return false;
  if (from.isMissing || to.isMissing) return true;
  if (from.unit != to.unit) return true;
  auto old = StatFormat::figure(from.number);
  auto now = StatFormat::figure(to.number);
  if (!old || !now) return true;
  // From "12.50" to "12.60" the threshold is max(5 * 0.01, 0.1 * 12.5) = 1.25, so the change is
  // small. Near zero the steps decide: from "0.10" to "0.16" it is 0.05, and 0.06 is big.
  double threshold = std::max(bigChangeSteps * step(to.number), bigChangeFraction * std::fabs(*old));
  return threshold <= std::fabs(*now - *old);
}

bool SteadyReadout::holds(const ValueTextContent& content, Instant now) const {
  return shown && shownAt && now - *shownAt < holdWindow && !isBigChange(*shown, content);
}

ValueTextContent SteadyReadout::shownContent(const ValueTextContent& content, Instant now) const {
  return holds(content, now) ? *shown : content;
}

void SteadyReadout::update(const ValueTextContent& content, Instant now) {
  if (holds(content, now) || shown == content) return;
  shown = content;
  shownAt = now;
}

std::optional<Instant> SteadyReadout::deadline(const ValueTextContent& content) const {
  if (!shown || !shownAt || *shown == content) return std::nullopt;
  return *shownAt + holdTime + holdSlack;
}

View steadyReadoutTask(const View& view, const State<SteadyReadout>& steady, const ValueTextContent& content,
                       const Clock& clock) {
  // The clock is captured by reference and must outlive the wait.
  return view.onDeadline(steady->deadline(content), clock, [steady, content, &clock] {
    steady.modify([&](SteadyReadout& r) { r.update(content, clock.now()); });
  });
}

}  // namespace vorbel
