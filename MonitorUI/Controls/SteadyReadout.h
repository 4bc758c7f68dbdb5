#pragma once
// The hold that keeps once-a-second figures readable: a new figure that differs only a little
// from the one on screen waits until 2.5 s have passed since that one was shown (or until a
// waiting task applies it 3.5 s after). A new unit, a reading that comes or goes, or a big
// change (5 steps of the last written decimal, or a tenth of the old value) shows at once.
#include "MonitorUI/Controls/ValueTextContent.h"
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/View.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace vorbel {

struct SteadyReadout {
  static constexpr Duration holdTime = std::chrono::seconds(3);
  static constexpr Duration holdSlack = std::chrono::milliseconds(500);
  static constexpr Duration holdWindow = holdTime - holdSlack;
  static constexpr double bigChangeSteps = 5;
  static constexpr double bigChangeFraction = 0.1;

  std::optional<ValueTextContent> shown;  // on screen; absent until the first content
  std::optional<Instant> shownAt;         // when `shown` was applied, on the continuous clock
  bool operator==(const SteadyReadout&) const = default;

  // What to draw now for the newest content.
  ValueTextContent shownContent(const ValueTextContent& content, Instant now) const;
  // Takes the content unless it is held; an unchanged figure does not restart its hold.
  void update(const ValueTextContent& content, Instant now);
  // When the waiting task must apply a held content; absent when nothing is held.
  std::optional<Instant> deadline(const ValueTextContent& content) const;

  static bool isBigChange(const ValueTextContent& from, const ValueTextContent& to);
  // One unit of the last decimal written: "12.50" 0.01, "3.5" 0.1, "1234" 1.
  static double step(std::string_view number);

 private:
  bool holds(const ValueTextContent& content, Instant now) const;
};

// The wait of a view that holds a figure: while `content` (the newest) is held, it applies the
// content on the main actor at the readout's deadline. A new deadline replaces the wait, with
// the content of that moment; while the deadline stays, the wait keeps the content it began with.
View steadyReadoutTask(const View& view, const State<SteadyReadout>& steady, const ValueTextContent& content,
                       const Clock& clock);

}  // namespace vorbel
