#include "MonitorUI/DetailWindow/DetailView.h"

#include "MonitorUI/DetailWindow/DetailChartSizeControl.h"
#include "MonitorUI/DetailWindow/DetailEditing.h"
#include "MonitorUI/DetailWindow/DetailEnvironment.h"
#include "MonitorUI/DetailWindow/DetailOptions.h"
#include "MonitorUI/DetailWindow/DetailTheme.h"
#include "MonitorUI/DetailWindow/DetailTileCard.h"
#include "MonitorUI/DetailWindow/DetailTileContent.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"

#include <limits>

namespace vorbel {

namespace {
constexpr double sideMargin = 20, bottomMargin = 20;
constexpr double infinity = std::numeric_limits<double>::infinity();

// Says where the charts went when the layout hides them all, centred in the window.
View allHiddenNoteView(const Theme::Colors& c) {
  return Text(std::string(DetailView::allHiddenNote))
      .font(Font::system(13, FontWeight::medium))
      .foregroundStyle(c.text2)
      .multilineTextAlignment(TextAlignment::center)
      .padding(sideMargin)
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity});
}
// Rows at their own heights, as the scrolling grid's lazy stack lays them: a stack that shares
// its height among rows that all stretch would hand the first ones more than they need and
// leave the last ones less.
ViewList atIdealHeights(ViewList rows) {
  for (View& row : rows) row = row.fixedSize(false, true);
  return rows;
}

}  // namespace

View DetailView::body(BodyContext&) const {
  const Theme::Colors& c = Theme::colors(ColorScheme::dark);
  const std::shared_ptr<DetailSelection> s = selection;
  const DetailChartSize size = s->chartSize();

  ViewList rows;
  if (s->isEditingLayout()) rows.push_back(View(DetailEditHint{}).id(std::string("hint")));
  const std::vector<DetailRow> layoutRows = s->layout().rows();
  for (const DetailRow& row : layoutRows) rows.push_back(View(DetailRowView{row, s}).id(rowViewID(row)));
  if (s->isEditingLayout()) rows.push_back(View(DetailHiddenTray{s}).id(std::string("tray")));
  const EdgeInsets margins{Theme::Spacing::detailTopInset, sideMargin, bottomMargin, sideMargin};
  // The scrolled tiles stop below the top strip that holds the options (or Done) button, so
  // the button never covers a tile or its edit controls, however far the grid is scrolled.
  const EdgeInsets scrolledMargins{0, sideMargin, bottomMargin, sideMargin};
  View grid = scrolls ? ScrollView(LazyVStack(HorizontalAlignment::leading, size.tileGap(), std::move(rows))
                                       .padding(scrolledMargins),
                                   {.position = scrollPosition})
                            .padding(EdgeInsets{.top = Theme::Spacing::detailTopInset})
                      : VStack(HorizontalAlignment::leading, size.tileGap(), atIdealHeights(std::move(rows)))
                            .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
                            .padding(margins);
  View shortcuts = DetailChartSizeShortcuts{
      Binding<DetailChartSize>([s] { return s->chartSize(); }, [s](DetailChartSize v) { s->setChartSize(v); })};
  ViewList layers{shortcuts, grid};
  if (!s->isEditingLayout() && layoutRows.empty()) layers.push_back(allHiddenNoteView(c));
  // The keys come back to the corner button when the edit controls that held them go away
  // (editing ends, a chart is hidden), so a keyboard user keeps a place in the window.
  layers.push_back(View(DetailOptionsButton{s}).prefersDefaultFocus().padding(Theme::Spacing::optionsButtonInset));
  return ZStack(Alignment::topTrailing(), std::move(layers))
      .frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
      .background(c.chartWell)
      .environment<ChartsLiveKey>(s->isVisible())
      .environment<DetailChartSizeKey>(size)
      .environment<HistoryRangeKey>(s->range())
      .environment<NumbersRollKey>(scrolls)
      .environment<DetailTilesScrollKey>(scrolls)
      .colorScheme(ColorScheme::dark);
}

View DetailWindowRoot::body() const {
  return View(DetailView{selection, true, scrollPosition}).frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity});
}

}  // namespace vorbel
