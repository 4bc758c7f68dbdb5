/*
 * Builds the settings window around a navigation object that supplies the current page, the
 * focused control and the scroll requests. body() stacks a title, a header on two of the pages,
 * and the view that page() picks, then sets the sidebar behind the column's left inset. Outside
 * pictures the page goes into a scroll view whose position is kept by SettingsPageScroll, apart
 * from the views. Focus stops travel the other way: they come up as a preference and are handed to
 * the same navigation, which the views below also find in their environment.
 */
#include "MonitorUI/Settings/SettingsView.h"

#include "MonitorUI/Settings/FloatingPanelHeader.h"
#include "MonitorUI/Settings/FloatingPanelPage.h"
#include "MonitorUI/Settings/MenuBarPage.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Settings/SettingsFocusKeys.h"
#include "MonitorUI/Settings/SettingsSidebar.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

// The palette is fixed to dark, matching the colour scheme body() sets on everything below it.
const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

}  // namespace

// Keeps one position, for the last page asked about. Asking for alerts twice gives the same
// object, so a redraw keeps the offset; asking for about and then alerts again makes a new one
// each time, so alerts is back at its top. The first call makes one even for general, the initial
// page_, because position_ is still null.
std::shared_ptr<ScrollPosition> SettingsPageScroll::forPage(SettingsPage page) {
  if (!position_ || page != page_) position_ = std::make_shared<ScrollPosition>();
  page_ = page;
  return position_;
}

View SettingsView::page() const {
  switch (navigation->page()) {
    case SettingsPage::general: return View(GeneralPage{settings, loginItem});
    case SettingsPage::alerts:
      return View(AlertsPage{settings, board, forPicture, notificationAccess, readNotificationAccess, appPickerOpened,
                             picturePicker, navigation->activations()});
    case SettingsPage::widgets: return View(WidgetsPage{});
    case SettingsPage::about:
      return View(AboutPage{settings, updates, usageAvailable, version, quit, sendFeedback, copyDiagnostics, now,
                            timeZoneId, settingsTimeLocaleId(forPicture)});
    case SettingsPage::menuBar: return View(MenuBarPage{settings, board, !forPicture});
    case SettingsPage::floatingPanel: {
      // In a picture, the list of the control holding focus starts open.
      const auto& focused = navigation->focused();
      // An empty optional equals no string, so with nothing focused both flags are false.
      return View(FloatingPanelPage{settings, board, forPicture, forPicture && focused == "floatingPanel.picker",
                                    forPicture && focused == "floatingPanel.new"});
    }
    case SettingsPage::aiModels: {
      const auto clock = now;
      return View(AIModelsPage{settings, board, ollamaLastSeen, ollamaDetails, openOllama, refreshGPULimit, forPicture,
                               review, openSpeedTest, openLink,
                               [clock] {
                                 // The page gets its time in milliseconds, and from the system
                                 // clock when the caller gave no clock.
                                 return std::chrono::time_point_cast<std::chrono::milliseconds>(
                                     clock ? clock() : std::chrono::system_clock::now());
                               },
                               home, timeZoneId});
    }
  }
  return View();
}

View SettingsView::body(BodyContext&) const {
  // Everything below dereferences navigation, so without one the window stays empty.
  if (!navigation) return View();
  const auto& c = dark();
  const SettingsPage shown = navigation->page();
  View title = Text(std::string(vorbel::title(shown)))
                   .font(Font::system(22, FontWeight::bold))
                   .foregroundStyle(c.text1)
                   .accessibilityAddTraits(AccessibilityTrait::isHeader)
                   .padding(EdgeInsets{20, 24, 14, 24})
                   .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
  ViewList column{title};
  // These headers join the column beside the scroll view, not inside it, so they stay in view
  // while the page scrolls.
  if (shown == SettingsPage::menuBar) {
    column.push_back(View(MenuBarHeader{settings, board, now, previewMoves, timeZoneId, settingsTimeLocaleId(forPicture),
                                        trayShowsOneReading, forPicture})
                         .padding(EdgeInsets{0, 24, 14, 24}));
    column.push_back(Rectangle().fill(c.divider).frame(FixedFrame{.height = 0.5}));
  }
  if (shown == SettingsPage::floatingPanel) {
    column.push_back(View(FloatingPanelHeader{settings, board, floatingPanelIsOpen && floatingPanelIsOpen(),
                                              setFloatingPanelOpen, forPicture})
                         .padding(EdgeInsets{0, 24, 14, 24}));
    column.push_back(Rectangle().fill(c.divider).frame(FixedFrame{.height = 0.5}));
  }
  View content = Group({page()})
                     .padding(EdgeInsets{12, 24, 32, 24})
                     .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::topLeading()});
  if (forPicture) {
    // The width still follows the column; only the height is fixed, at the page's own.
    content = content.fixedSize(false, true);
  } else {
    // Read here and captured by value, since the reader's closure can run after this body has
    // returned.
    const std::optional<std::string> ringed = navigation->ringed();
    // Only a difference counts: going from 3 to 4 scrolls to the top, while a redraw with 4 again
    // does not.
    const std::uint64_t scrollsToTop = navigation->scrollsToTop();
    const ViewId pageTop("settings.pageTop");
    // The page's raw value is the scroll view's identity, so another page gets a fresh scroll view
    // instead of taking over the last one's state.
    View scrolled = ScrollView(content.id(pageTop), {.position = pageScroll ? pageScroll->forPage(shown) : nullptr})
                        .id(ViewId(std::string(rawValue(shown))));
    content = ScrollViewReader([scrolled, ringed, scrollsToTop, pageTop](ScrollViewProxy proxy) {
      return scrolled
          .onChange(ringed,
                    std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>(
                        // Held: the page may still be filling in above the row (lists that
                        // arrive from Ollama after it opens) when the scroll is worked out. The
                        // hold ends once the user acts on the page (a key, a click, a Tab into
                        // it), so a list the user opens never scrolls their control away.
                        [proxy](const auto&, const auto& next) {
                          // An empty value means the ring has gone, and the page then stays where
                          // it is.
                          if (next) proxy.scrollToAndHold(ViewId(*next), UnitPoint::center(), true);
                        }),
                    true)
          .onChange(scrollsToTop, std::function<void()>([proxy, pageTop] { proxy.scrollTo(pageTop, UnitPoint::top()); }));
    });
  }
  column.push_back(content);
  View pageColumn = VStack(HorizontalAlignment::leading, 0, std::move(column))
                    .frame(FlexibleFrame{.minHeight = forPicture ? std::optional<double>(480) : std::nullopt,
                                         .maxHeight = kInfinity,
                                         .alignment = Alignment::top()});
  View sidebar = View(SettingsSidebar{navigation, forPicture})
                     .frame(FlexibleFrame{.minWidth = sidebarWidth, .maxWidth = sidebarWidth, .maxHeight = kInfinity,
                                          .alignment = Alignment::top()})
                     .padding(Edge::top, 40)
                     .background(c.settingsSidebar)
                     .overlay(Rectangle().fill(c.divider).frame(FixedFrame{.width = 0.5}), Alignment::trailing());
  // The closure below keeps this pointer, not the view, so the navigation must outlive what is
  // drawn here.
  SettingsNavigation* nav = navigation;
  // The sidebar is a background showing in the 220 the column leaves free on its left. Of the
  // window's 740 the column keeps 520, and after the page's insets of 24 on either side its
  // content has 472.
  return pageColumn.padding(Edge::leading, sidebarWidth)
      .background(sidebar, Alignment::leading())
      .frame(FlexibleFrame{.minWidth = width, .maxWidth = width, .maxHeight = kInfinity,
                           .alignment = Alignment::topLeading()})
      .background(c.chartWell)
      .onPreferenceChange<SettingsFocusStopsKey>([nav](const std::vector<SettingsFocusStop>& stops) {
        nav->setFocusStops(stops);
      })
      .environment<SettingsNavigationKey>(navigation)
      .colorScheme(ColorScheme::dark);
}

}  // namespace vorbel
