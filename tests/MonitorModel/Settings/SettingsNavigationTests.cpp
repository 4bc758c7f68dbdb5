/*
 * Checks settings search and the navigation state built on it. A query filters the entries into
 * ranked results, a highlight moves within them, and picking one clears the query, changes the
 * page and may ring a control. Escape runs registered steps or cancels a search, and reports
 * whether something was undone. Keyboard focus works by request: navigation names the control it
 * wants, and the focused value changes when setFocused reports it.
 */
#include <gtest/gtest.h>

#include "MonitorModel/Settings/SettingsNavigation.h"
#include "MonitorModel/Settings/SettingsSearch.h"

namespace vorbel {
namespace {

// Puts the page last, where it can be left out, though the entry itself stores it before the
// keywords.
SettingsEntry entry(std::string id, std::string title, std::string subtitle = "",
                    std::vector<std::string> keywords = {}, SettingsPage page = SettingsPage::general) {
  return {std::move(id), std::move(title), std::move(subtitle), page, std::move(keywords)};
}

// How many times an observed read changes.
template <class Read>
int changesOf(Read read, auto&& act) {
  // The read is observed before act runs, so the count covers the changes act causes.
  int changes = 0;
  withObservationTracking([&] { read(); }, [&] { ++changes; });
  act();
  return changes;
}

std::vector<std::string> ids(const std::vector<SettingsSearchResult>& results) {
  std::vector<std::string> out;
  for (const auto& result : results) out.push_back(result.id());
  return out;
}

TEST(SettingsPages, RawValuesRoundTripExactly) {
  for (SettingsPage page : allCases<SettingsPage>()) EXPECT_EQ(fromRawValue<SettingsPage>(rawValue(page)), page);
  for (const char* other : {"General", "ABOUT", "", "page.general", " about"}) {
    EXPECT_EQ(fromRawValue<SettingsPage>(other), std::nullopt) << other;
  }
  EXPECT_EQ(symbolName(SettingsPage::aiModels), "brain.head.profile");
}

TEST(SettingsSearchResults, MatchIgnoringCaseAndAccentsKeepsTheTitlesOwnLetters) {
  const std::vector<SettingsEntry> entries{entry("a", "Café Crème"), entry("b", "STRASSE"),
                                           entry("c", "Œuvre"), entry("d", "Zoë's ﬁle")};
  struct Case {
    std::string query, id, before, match, after;
  };
  // Folding can change the length: "ß" equals "SS", and the single ligature "ﬁ" equals "fi". The
  // match must therefore be mapped back to the title's own letters, not cut by the query's length.
  const Case cases[] = {
      {"  creme\n", "a", "Café ", "Crème", ""},
      {"CAFE", "a", "", "Café", " Crème"},
      {"straße", "b", "", "STRASSE", ""},
      {"zoe", "d", "", "Zoë", "'s ﬁle"},
      {"file", "d", "Zoë's ", "ﬁle", ""},
  };
  for (const Case& c : cases) {
    const auto found = SettingsSearch::results(c.query, entries);
    ASSERT_EQ(found.size(), 1u) << c.query;
    EXPECT_EQ(found[0].id(), c.id) << c.query;
    EXPECT_EQ(found[0].before + "|" + found[0].match + "|" + found[0].after, c.before + "|" + c.match + "|" + c.after)
        << c.query;
  }
}

TEST(SettingsSearchResults, TitleHitsComeFirstThenSubtitleThenKeywordEachOnce) {
  // The first three entries stand in reverse rank, so keeping the index order would fail. "both"
  // matches in all three places yet is listed once.
  const std::vector<SettingsEntry> entries{
      entry("keyword", "Gamma", "", {"other", "alpha words"}), entry("subtitle", "Beta", "about alpha"),
      entry("both", "Alpha", "alpha too", {"alpha"}), entry("none", "Delta", "x", {"y"})};
  const auto found = SettingsSearch::results("alpha", entries);
  EXPECT_EQ(ids(found), (std::vector<std::string>{"both", "subtitle", "keyword"}));
  // A hit outside the title has nothing to mark, so the whole title goes into before.
  EXPECT_EQ(found[1].before, "Beta");
  EXPECT_TRUE(found[1].match.empty() && found[1].after.empty());
  for (const char* blank : {"", "   ", " \n\t "}) EXPECT_TRUE(SettingsSearch::results(blank, entries).empty());
}

TEST(SettingsNavigationSearch, TypingResetsTheHighlightAndMovesClampIntoTheResults) {
  SettingsNavigation navigation({entry("1", "ab"), entry("2", "abc"), entry("3", "abd"), entry("4", "abe")});
  navigation.setQuery("ab");
  // Four results give positions 0 to 3. Setting the same query again keeps the highlight, and a
  // different one puts it back to 0.
  navigation.moveSelection(3);
  EXPECT_EQ(navigation.selection(), 3);
  navigation.setQuery("ab");
  EXPECT_EQ(navigation.selection(), 3);
  navigation.setQuery("abc");
  EXPECT_EQ(navigation.selection(), 0);

  navigation.setQuery("ab");
  navigation.moveSelection(2);
  // From 2, a move of 5 would reach 7 and stops at 3, the last result.
  navigation.moveSelection(5);
  EXPECT_EQ(navigation.selection(), 3);
  navigation.moveSelection(-9);
  EXPECT_EQ(navigation.selection(), 0);
  navigation.moveSelection(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(navigation.selection(), 3);
  navigation.moveSelection(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(navigation.selection(), 0);

  navigation.setQuery("zz");
  navigation.moveSelection(2);
  EXPECT_EQ(navigation.selection(), 0);
}

TEST(SettingsNavigationSearch, AStaleHighlightPicksNothingUntilMoved) {
  SettingsNavigation navigation({entry("1", "ab"), entry("2", "abc"), entry("3", "abd"), entry("4", "abe"),
                                 entry("5", "abf"), entry("6", "abg")});
  navigation.setQuery("ab");
  navigation.moveSelection(5);
  // Shrinking to two results leaves the highlight past the end, so picking does nothing and the
  // query stays. A move of 0 is enough to clamp it to 1, the last result.
  navigation.setEntries({entry("1", "ab"), entry("2", "abc")});
  navigation.pickSelected();
  EXPECT_EQ(navigation.query(), "ab");
  navigation.moveSelection(0);
  EXPECT_EQ(navigation.selection(), 1);
  navigation.pickSelected();
  EXPECT_EQ(navigation.query(), "");
  EXPECT_EQ(navigation.ringed(), "2");
}

TEST(SettingsNavigationSearch, PickingGoesToThePageRingsControlsButNotPages) {
  SettingsNavigation navigation(SettingsSearch::index({}, {}, false, false, false, false));
  navigation.setQuery("hot chip");
  navigation.pickSelected();
  EXPECT_EQ(navigation.page(), SettingsPage::alerts);
  EXPECT_EQ(navigation.ringed(), "hotChip");
  EXPECT_EQ(navigation.query(), "");

  // A page entry has no control to ring, so picking it clears the ring left by hotChip.
  navigation.pick({SettingsEntry::forPage(SettingsPage::about), "About", "", ""});
  EXPECT_EQ(navigation.page(), SettingsPage::about);
  EXPECT_EQ(navigation.ringed(), std::nullopt);

  navigation.pick({SettingsEntry::hotChip(), "Hot chip", "", ""});
  // Showing the page that is already open must not notify observers of the page, yet it still
  // clears the ring.
  const int pageChanges =
      changesOf([&] { navigation.page(); }, [&] { navigation.show(SettingsPage::alerts); });
  EXPECT_EQ(pageChanges, 0);
  EXPECT_EQ(navigation.ringed(), std::nullopt);
}

TEST(SettingsNavigationSearch, BlankQueryIsNotSearchingButStillCancels) {
  SettingsNavigation navigation;
  navigation.setQuery(" \n ");
  // The query is blank but not empty, so there is text to cancel once, and the second cancel finds
  // none.
  EXPECT_FALSE(navigation.isSearching());
  EXPECT_TRUE(navigation.results().empty());
  EXPECT_TRUE(navigation.cancelSearch());
  EXPECT_FALSE(navigation.cancelSearch());
  navigation.setQuery("  ");
  EXPECT_TRUE(navigation.stepBack());
  EXPECT_FALSE(navigation.stepBack());
}

TEST(SettingsNavigationEscape, RunsStepsByRankUntilOneUndoes) {
  SettingsNavigation navigation;
  std::vector<std::string> calls;
  // The edit handler captures this by reference, so changing it later makes that step report that
  // it undid nothing.
  bool editUndoes = true;
  // List is registered first but edit runs first, so rank decides. A step that returns true ends
  // the walk.
  navigation.onEscape("list", SettingsNavigation::EscapeStep::list, [&] {
    calls.push_back("list");
    return true;
  });
  navigation.onEscape("edit", SettingsNavigation::EscapeStep::edit, [&] {
    calls.push_back("edit");
    return editUndoes;
  });
  EXPECT_TRUE(navigation.stepBack());
  EXPECT_EQ(calls, (std::vector<std::string>{"edit"}));

  editUndoes = false;
  calls.clear();
  EXPECT_TRUE(navigation.stepBack());
  EXPECT_EQ(calls, (std::vector<std::string>{"edit", "list"}));

  // A second registration replaces the first; no handler removes it.
  navigation.onEscape("list", SettingsNavigation::EscapeStep::list, [] { return false; });
  navigation.onEscape("edit", SettingsNavigation::EscapeStep::edit, nullptr);
  navigation.onEscape("never", SettingsNavigation::EscapeStep::edit, nullptr);
  // The list step now returns false and edit is gone, so the true result comes from clearing the
  // query. After that nothing is left to undo.
  navigation.setQuery("x");
  calls.clear();
  EXPECT_TRUE(navigation.stepBack());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(navigation.query(), "");
  EXPECT_FALSE(navigation.stepBack());
}

TEST(SettingsNavigationFocus, TabWalksSidebarThenPageAndWraps) {
  using Zone = SettingsFocusStop::Zone;
  SettingsNavigation navigation;
  navigation.setFocusStops({{"A", Zone::page}, {"S1", Zone::sidebar}, {"B", Zone::page}, {"S2", Zone::sidebar}});
  EXPECT_EQ(navigation.focusOrder(), (std::vector<std::string>{"S1", "S2", "A", "B"}));

  struct Case {
    std::optional<std::string> focused;
    bool backward;
    std::string requested;
  };
  // The order wraps at both ends. With no focus, or with a control that isn't in the order, a
  // forward move starts at the first stop. With no focus, a backward move starts at the last.
  const Case cases[] = {{"B", false, "S1"}, {"S1", true, "B"}, {std::nullopt, false, "S1"},
                        {std::nullopt, true, "B"}, {"gone", false, "S1"}, {"S2", false, "A"}};
  for (const Case& c : cases) {
    navigation.setFocused(c.focused);
    navigation.moveFocus(c.backward);
    EXPECT_EQ(navigation.focusRequest()->id, c.requested);
  }
  EXPECT_EQ(navigation.focused(), "S2");  // focus moves only when the control reports it
}

TEST(SettingsNavigationFocus, EachRequestIsNewEvenForTheSameControl) {
  SettingsNavigation navigation;
  navigation.moveFocus(false);
  EXPECT_EQ(navigation.focusRequest(), std::nullopt);
  navigation.focus("x");
  // The serial makes a repeated request for "x" differ from the one before, so observers are told
  // again.
  const auto before = navigation.focusRequest()->serial;
  const int changes = changesOf([&] { navigation.focusRequest(); }, [&] { navigation.focus("x"); });
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(navigation.focusRequest()->serial, before + 1);
}

}  // namespace
}  // namespace vorbel
