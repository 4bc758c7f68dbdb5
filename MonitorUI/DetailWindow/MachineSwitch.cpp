/*
 * Turns the machine options into a row of segment buttons inside one track. The binding is read to
 * mark the selected segment and written by the click handler, so no selection is stored here.
 */
#include "MonitorUI/DetailWindow/MachineSwitch.h"

#include "MonitorUI/DetailWindow/DetailSegments.h"
#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

View MachineSwitch::body(BodyContext& cx) const {
  const ColorScheme scheme = cx.environment().colorScheme;
  const Theme::Colors& c = Theme::colors(scheme);
  ViewList segments;
  for (const DetailMachineOption& option : options) {
    ViewList parts{SymbolSource::image(option.symbolName).font(Font::system(14, FontWeight::semibold)).accessibilityHidden(),
                   Text(option.title)};
    if (option.disabledNote) parts.push_back(Text(*option.disabledNote).foregroundStyle(c.text3Low));
    const bool selected = option.id == selection.get();
    // The click handler copies the binding and the id, because the loop's option reference is gone
    // by the time a click arrives. Disabling the segment is separate from its note, which appears
    // whenever the option carries one.
    segments.push_back(detailSegmentButton(HStack(VerticalAlignment::center, 6, std::move(parts)), selected,
                                           Theme::Spacing::segmentPaddingX, scheme, option.title,
                                           option.title, [binding = selection, id = option.id] { binding.set(id); })
                           .disabled(!option.isEnabled()));
  }
  return detailSegmentTrack(std::move(segments), scheme);
}

}  // namespace vorbel
