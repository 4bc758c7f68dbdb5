/*
 * Lays out the floating panel as a vertical stack: a grabber on top, then one card per machine
 * with hairlines between them. FloatingPanelRoot gathers the rows, layout, warnings and held
 * levels from the shared models and hands them to FloatingPanelView, which draws only from the
 * values it was given.
 */
#include "MonitorUI/FloatingPanel/FloatingPanelView.h"

#include "MonitorUI/Cards/MachineCard.h"
#include "MonitorUI/Cards/MachineCardRow.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"

namespace vorbel {

namespace {

namespace Measure = Theme::FloatingPanel;

// Modifier order matters: the fixed frame sizes the bar, the padding surrounds it, and the
// unbounded width then lets it sit centred in the stack.
View grabber(const Theme::Colors& colors) {
  return RoundedRectangle(Measure::grabberRadius)
      .fill(colors.grabber)
      .frame(FixedFrame{.width = Measure::grabberWidth, .height = Measure::grabberHeight})
      .padding(EdgeInsets{.top = Measure::grabberPaddingTop, .bottom = Measure::grabberPaddingBottom})
      .frame(FlexibleFrame{.maxWidth = kInfinity})
      .accessibilityHidden()
      .accessibilityIdentifier("grabber");
}

}  // namespace

// The callback is compared only by whether it is set, which is all that affects how the rows are
// built.
bool FloatingPanelView::operator==(const FloatingPanelView& other) const {
  return rows == other.rows && layout == other.layout && warnings == other.warnings &&
         heldLevels == other.heldLevels && bool(showDetail) == bool(other.showDetail);
}

// The panel is sized to the stack's ideal size; laid out at that size, the grabber centres
// and the hairlines span the widest row.
View FloatingPanelView::body() const {
  const Theme::Colors& colors = Theme::colors(ColorScheme::dark);
  ViewList children{grabber(colors)};
  // A layout without cells or names would leave every row blank: one line says how to fill it.
  const bool showsNothing = layout.items.empty() && !layout.showsName;
  // The hint appears once, not per machine, and the loop below is then skipped. With no rows at
  // all, only the grabber remains.
  if (showsNothing && !rows.empty()) {
    children.push_back(MachineCardRow::quietRow(std::string(emptyLayoutHint), layout, colors));
  }
  for (std::size_t i = 0; i < rows.size() && !showsNothing; ++i) {
    const MachineCardModel& row = rows[i];
    // Rules go between rows only: three rows give "divider 1" and "divider 2".
    if (i > 0) {
      children.push_back(Rectangle()
                             .fill(colors.divider)
                             .frame(FixedFrame{.height = Measure::ruleHeight})
                             .accessibilityIdentifier("divider " + std::to_string(i)));
    }
    MachineCard card{row};
    card.variant = MachineCardVariant::row;
    card.rowLayout = layout;
    // A machine absent from either map keeps the card's defaults.
    if (auto warning = warnings.find(row.id); warning != warnings.end()) card.rowWarning = warning->second;
    if (auto held = heldLevels.find(row.id); held != heldLevels.end()) card.rowHeldLevels = held->second;
    if (row.presence != MachineCardModel::Presence::notSetUp && showDetail) {
      // The closure copies the callback and the id, so it does not depend on this view or the
      // loop's row staying alive.
      card.onOpenDetail = [show = showDetail, id = row.id] { show(id); };
    }
    // Identity comes from the machine's id rather than its index, so it stays with the machine
    // when rows are reordered.
    children.push_back(View(std::move(card)).id(ViewId(row.id.rawValue)).accessibilityIdentifier("row " + row.id.rawValue));
  }
  // The border is overlaid after the padding, so it runs around the padded panel. It takes no
  // hits, leaving clicks to the rows underneath.
  return VStack(HorizontalAlignment::leading, 0, std::move(children))
      .padding(EdgeInsets{.top = Theme::Spacing::floatingTop,
                          .leading = Theme::Spacing::floatingSides,
                          .bottom = Theme::Spacing::floatingBottom,
                          .trailing = Theme::Spacing::floatingSides})
      .overlay(RoundedRectangle(Theme::Radius::floatingPanel)
                   .strokeBorder(ShapeStyle(colors.floatBorder), 0.5)
                   .allowsHitTesting(false))
      .colorScheme(ColorScheme::dark);
}

View FloatingPanelRoot::body() const {
  FloatingPanelView content{rows->rows(), settings->floatingPanelLayouts().drawn(), rows->warnings(),
                            rows->heldLevels(), showDetail};
  // The id is derived from the temperature unit, so switching units gives the content a new
  // identity.
  return View(std::move(content))
      .id(ViewId(static_cast<int>(settings->temperatureUnit())))
      .environment<ChartsLiveKey>(rows->isLive())
      .environment<NumbersRollKey>(true);
}

}  // namespace vorbel
