/*
 * Builds the sidebar of the settings window: a search box above either the list of pages or the
 * search results. What is shown is read from SettingsNavigation on each build, and typing, keys
 * and clicks go back to it through a plain pointer, so the navigation has to outlive the views.
 * The arrow keys act on the search field but move the selection that resultList highlights and
 * scrolls to. For pictures, the text field and the scroll views are replaced by still views.
 */
#include "MonitorUI/Settings/SettingsSidebar.h"

#include "MonitorUI/Settings/SettingsFocusKeys.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

using Zone = SettingsFocusStop::Zone;

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

View searchBox(SettingsNavigation& navigation, bool forPicture) {
  const auto& c = dark();
  const std::string& query = navigation.query();
  ViewList parts{Image::systemName("magnifyingglass")
                     .font(Font::system(14, FontWeight::semibold))
                     .foregroundStyle(c.text2)
                     .accessibilityHidden()};
  // A picture has no editable field, so plain text takes its place, with the placeholder in a
  // dimmer colour than a real query.
  if (forPicture) {
    parts.push_back(Text(query.empty() ? "Search" : query)
                        .foregroundStyle(query.empty() ? c.text3 : c.text1)
                        .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}));
  } else {
    SettingsNavigation* nav = &navigation;
    // Text passes through the navigation in both directions, so clearing or changing the query
    // elsewhere also changes the field. Submitting picks the result that the arrow keys have
    // selected.
    View field = TextField("Search", Binding<std::string>([nav] { return nav->query(); },
                                                          [nav](std::string text) { nav->setQuery(std::move(text)); }))
                     .textFieldStyle(TextFieldStyle::plain)
                     .foregroundStyle(c.text1)
                     .onSubmit([nav] { nav->pickSelected(); })
                     .onKeyPress(Key::downArrow,
                                 [nav] {
                                   // The field keeps the focus while the selection moves, so the
                                   // user can go on typing. Returning `handled` marks the key as
                                   // used up here.
                                   nav->moveSelection(1);
                                   return KeyPressResult::handled;
                                 })
                     .onKeyPress(Key::upArrow,
                                 [nav] {
                                   nav->moveSelection(-1);
                                   return KeyPressResult::handled;
                                 })
                     .accessibilityLabel("Search settings");
    // The id "search" must stay the same as the one compared below, or the ring would not show.
    parts.push_back(textFieldFocus(field, "search", Zone::sidebar));
  }
  // An empty query has nothing to clear. The button does not go through settingsFocus, so it
  // publishes no focus stop of its own.
  if (!query.empty()) {
    SettingsNavigation* nav = &navigation;
    parts.push_back(Button(Image::systemName("xmark.circle.fill")
                               .foregroundStyle(c.text2)
                               .frame(FixedFrame{.width = 24, .height = 24})
                               .contentShape(Rectangle()),
                           [nav] { nav->setQuery({}); })
                        .buttonStyle(ButtonStyle::plain)
                        .accessibilityLabel("Clear search"));
  }
  // A picture shows the ring during a search even when nothing holds the focus. If no stop is
  // focused, the optional is empty and the comparison is false.
  const bool ringShows = navigation.focused() == "search" || (forPicture && navigation.isSearching());
  // The ring lies 5 points outside the box, so its radius is 10 + 5 = 15 and the two curves run
  // parallel. It stays in the tree and changes just its opacity; hit testing is off because it
  // covers the field and would otherwise take the clicks.
  return HStack(VerticalAlignment::center, 8, std::move(parts))
      .font(Font::system(15))
      .padding(Edge::horizontal, 10)
      .frame(FixedFrame{.height = 36})
      .background(ShapeStyle(c.cardBg), RoundedRectangle(10))
      .overlay(RoundedRectangle(10).strokeBorder(c.cardBorder, 0.5))
      .overlay(RoundedRectangle(15)
                   .strokeBorder(c.focusRing, 3)
                   .padding(-5)
                   .opacity(ringShows ? 1 : 0)
                   .allowsHitTesting(false));
}

// The action is handed over twice: to the button for clicks, and to settingsFocus for the Space
// key. The content shape makes the full width clickable, even where the background is clear, and
// the ring uses the same radius of 8 as the background.
View pickableRow(View label, bool highlighted, std::string id, std::function<void()> action) {
  View face = label.padding(Edge::horizontal, 10)
                  .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
                  .background(ShapeStyle(highlighted ? dark().settingsPicked : Color::clear()), RoundedRectangle(8))
                  .contentShape(RoundedRectangle(8));
  return settingsFocus(Button(face, action).buttonStyle(ButtonStyle::plain), std::move(id), Zone::sidebar, 8, action);
}

View pageList(SettingsNavigation& navigation) {
  const auto& c = dark();
  ViewList rows;
  SettingsNavigation* nav = &navigation;
  for (SettingsPage page : allCases<SettingsPage>()) {
    const bool selected = page == navigation.page();
    View label = HStack(VerticalAlignment::center, 10,
                        {View(SymbolSource::image(std::string(symbolName(page))))
                             .font(Font::system(15, FontWeight::medium))
                             .foregroundStyle(selected ? c.text1 : c.text2)
                             .frame(FixedFrame{.width = 22})
                             .accessibilityHidden(),
                         Text(std::string(title(page)))
                             .font(Font::system(15, selected ? FontWeight::semibold : FontWeight::medium))
                             .foregroundStyle(selected ? c.text1 : c.text1.withOpacity(0.85))})
                     .frame(FlexibleFrame{.minHeight = 38});
    // Two ids are in play: the focus stop is "page." plus the raw value, while the view's identity
    // is the raw value alone. scrollingPageList relies on this pairing.
    View row = pickableRow(label, selected, "page." + std::string(rawValue(page)), [nav, page] { nav->show(page); });
    if (selected) row = row.accessibilityAddTraits(AccessibilityTrait::isSelected);
    rows.push_back(row.id(ViewId(std::string(rawValue(page)))));
  }
  return VStack(HorizontalAlignment::center, 2, std::move(rows));
}

// On a screen too short for every page, the rows scroll under the search field, and a row
// reached with Tab scrolls to the middle. The scroll view reaches past the rows by their focus
// ring's width, so the rings are not cut off; the rows stay where they stand unscrolled.
View scrollingPageList(SettingsNavigation& navigation) {
  // Added around the rows and taken off again around the scroll view: 6 - 6 = 0, so the layout
  // does not shift. Both places must use the same number.
  constexpr double ringRoom = 6;
  View rows = pageList(navigation).padding(ringRoom);
  std::optional<std::string> focusedPage;
  const std::string prefix = "page.";
  // Turns a focus id into a row identity by cutting the five characters of the prefix: "page.x"
  // becomes "x". Focus on the search field or on nothing leaves the target empty.
  if (const auto& focused = navigation.focused(); focused && focused->starts_with(prefix)) {
    focusedPage = focused->substr(prefix.size());
  }
  // The closures run after this function has returned, so the rows and the target are captured by
  // value.
  return ScrollViewReader([rows, focusedPage](ScrollViewProxy proxy) {
           return ScrollView(rows).onChange(
               focusedPage, std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>(
                                [proxy](const auto&, const auto& next) {
                                  // When the focus leaves the pages the new target is empty, and
                                  // the list stays where it is.
                                  if (next) proxy.scrollTo(ViewId(*next), UnitPoint::center());
                                }));
         })
      .padding(-ringRoom);
}

View resultRow(SettingsNavigation& navigation, const SettingsSearchResult& result, bool highlighted) {
  const auto& c = dark();
  const SettingsEntry& entry = result.entry;
  const Font titleFont = Font::system(15, FontWeight::semibold);
  // The matched letters stand out in the accent of the focus ring.
  Text title = Text(result.before).foregroundStyle(c.text1) +
               Text(result.match).foregroundStyle(c.focusRing) + Text(result.after).foregroundStyle(c.text1);
  // The title may wrap and takes its room first; together with the three joined pieces it reads as
  // one text.
  ViewList titleLine{title.font(titleFont).fixedSize(false, true).layoutPriority(1)};
  // The namespace is spelled out because the local Text named `title` hides the function of that
  // name.
  const std::string pageTitle(vorbel::title(entry.page));
  // The page's name keeps its width; a long title wraps beside it instead.
  if (!entry.isPage()) {
    // A result that is itself a page would repeat its own title here, so it gets no page name.
    titleLine.push_back(Text(pageTitle)
                            .font(Font::system(12))
                            .foregroundStyle(c.text3)
                            .fixedSize()
                            .accessibilityIdentifier("result." + entry.id + ".page"));
  }
  View label = VStack(HorizontalAlignment::leading, 2,
                      {HStack(VerticalAlignment::firstTextBaseline, 6, std::move(titleLine)),
                       Text(entry.subtitle).font(Font::system(12)).foregroundStyle(c.text3).lineLimit(2).fixedSize(false, true)})
                   .padding(Edge::vertical, 8);
  SettingsNavigation* nav = &navigation;
  // A page is spoken as "X page", a setting as its title followed by the page it belongs to, so
  // that similar titles can be told apart by ear.
  const std::string spoken = entry.isPage() ? entry.title + " page" : entry.title + ", " + pageTitle;
  // The result is captured by value, since the list it comes from is a local of resultList and is
  // gone by the time of a click. The identity set last is what the scroll target there has to
  // match.
  return pickableRow(label, highlighted, "result." + entry.id, [nav, result] { nav->pick(result); })
      .accessibilityLabel(spoken)
      .accessibilityHint(entry.subtitle)
      .id(ViewId(entry.id));
}

View resultList(SettingsNavigation& navigation, bool forPicture) {
  const auto& c = dark();
  // Fetched once, so the rows, the count and the scroll target all refer to the same list.
  const auto results = navigation.results();
  ViewList rows;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // The index is cast to the signed type of the selection, so a negative selection matches no
    // row instead of turning into a huge unsigned number.
    rows.push_back(resultRow(navigation, results[i], static_cast<std::int64_t>(i) == navigation.selection()));
  }
  View list = VStack(HorizontalAlignment::leading, 2, std::move(rows));
  if (forPicture) {
    // As the window shows them, scrolled to the top: the first results under the count, the
    // rest cut off at the bottom of the picture.
    list = list.frame(FlexibleFrame{.minHeight = 0, .maxHeight = kInfinity, .alignment = Alignment::top()}).clipped();
  } else {
    const std::int64_t selection = navigation.selection();
    std::optional<std::string> target;
    // Both bounds are tested before the cast to an unsigned index. With no results the upper bound
    // is 0, so no selection passes and there is no target.
    if (selection >= 0 && selection < static_cast<std::int64_t>(results.size())) {
      target = results[static_cast<std::size_t>(selection)].id();
    }
    // The target is an id and not an index. If new text changes the results while the selection
    // stays at 0, the id differs and the list scrolls to the new first row.
    list = ScrollViewReader([list, target](ScrollViewProxy proxy) {
      return ScrollView(list).onChange(target, std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>(
                                                                    [proxy](const auto&, const auto& next) {
                                                                      if (next) proxy.scrollTo(ViewId(*next), UnitPoint::center());
                                                                    }));
    });
  }
  // The count stands outside the scroll view, so it remains visible while the results move.
  return VStack(HorizontalAlignment::leading, 2,
                {Text(SettingsSidebar::countWords(results.size()))
                     .font(Font::system(13, FontWeight::medium))
                     .foregroundStyle(c.text2)
                     .padding(EdgeInsets{0, 10, 4, 10})
                     .accessibilityAddTraits(AccessibilityTrait::updatesFrequently),
                 list});
}

}  // namespace

std::string SettingsSidebar::countWords(std::size_t count) {
  if (count == 0) return "No results";
  if (count == 1) return "1 result";
  return std::to_string(count) + " results";
}

View SettingsSidebar::body(BodyContext&) const {
  if (!navigation) return View();
  // Searching is tested first, so a picture taken during a search shows results. The scrolling
  // page list is left for the live window.
  View list = navigation->isSearching() ? resultList(*navigation, forPicture)
              : forPicture                ? pageList(*navigation)
                                          : scrollingPageList(*navigation);
  return VStack(HorizontalAlignment::leading, 14, {searchBox(*navigation, forPicture), std::move(list)})
      .padding(EdgeInsets{0, 12, 16, 12});
}

}  // namespace vorbel
