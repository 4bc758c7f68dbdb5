/*
 * Offers two ways to change one bound chart size: a slider in whole percent and buttons reached by
 * keyboard shortcuts. Neither keeps a size of its own; both read and write through the binding
 * they are given.
 */
#include "MonitorUI/DetailWindow/DetailChartSizeControl.h"

#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Controls/SizeSlider.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Interaction.h"

namespace vorbel {

Binding<int> DetailChartSizeControl::percentOf(Binding<DetailChartSize> size) {
  return Binding<int>([size] { return size.get().percent(); }, [size](int p) { size.set(DetailChartSize(p)); });
}

View DetailChartSizeControl::body(BodyContext&) const {
  const Binding<int> percent = percentOf(size);
  View slider = SizeSlider("Chart size", "chart.xyaxis.line", percent,
                           PercentRange{DetailChartSize::smallestPercent, DetailChartSize::largestPercent},
                           DetailChartSize::step, false, drawn);
  // The drawn form returns before the focus stop and arrow keys are attached.
  if (drawn) return slider;
  return steppedByArrows(slider.focusable(true, "Chart size"), percent, DetailChartSize::step);
}

View DetailChartSizeShortcuts::body(BodyContext&) const {
  Binding<DetailChartSize> target = size;
  auto button = [](const char* title, const char* key, std::function<void()> action) {
    return Button(title, std::move(action))
        .buttonStyle(ButtonStyle::plain)
        .keyboardShortcut(KeyboardShortcut{Key::character, key, KeyModifiers::command});
  };
  // The size is read when the key is pressed, not when the body ran, so each press builds on the
  // current size. Two buttons share this action because each one carries a single shortcut.
  auto bigger = [target] { target.set(target.get().larger()); };
  return VStack(0, {button("Bigger Charts", "=", bigger), button("Bigger Charts", "+", bigger),
                    button("Smaller Charts", "-", [target] { target.set(target.get().smaller()); }),
                    button("Actual Size Charts", "0", [target] { target.set(DetailChartSize::standard); })})
      .opacity(0)
      .frame(FixedFrame{.width = 0, .height = 0})
      .accessibilityHidden();
}

}  // namespace vorbel
