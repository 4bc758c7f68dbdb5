#include "Vorbel/Dropdown/DropdownView.h"

#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Vorbel/Dropdown/DropdownFooter.h"
#include "Vorbel/Dropdown/ScrollsWhenCapped.h"

namespace vorbel {

View DropdownView::cardRegion() const {
  ViewList cards;
  View list = VStack(HorizontalAlignment::leading, 16, std::move(cards))
                  .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
  if (!scrolls) return list;
  return ScrollsWhenCapped{}({ScrollView(std::move(list))});
}

View DropdownView::body() const {
  const Theme::Colors& colors = Theme::colors(ColorScheme::dark);
  return VStack(HorizontalAlignment::center, 16,
                {cardRegion(), View(DropdownFooter{readyUpdate, isFloatingPanelOpen, panelLayouts, actions})})
      .padding(padding)
      .frame(FixedFrame{.width = width})
      .overlay(RoundedRectangle(14).strokeBorder(ShapeStyle(colors.dropdownBorder), 0.5))
      .colorScheme(ColorScheme::dark);
}

}  // namespace vorbel
