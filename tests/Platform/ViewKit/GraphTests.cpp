// Identity, per-identity state, environment and skipping of equal views.
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/Layout.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace vorbel {
namespace {

// Counts its body runs through a shared counter (compared by identity, so equal values stay equal).
struct Counter {
  std::string title;
  std::shared_ptr<int> bodies;
  bool operator==(const Counter&) const = default;
  View body(BodyContext& cx) const {
    ++*bodies;
    auto taps = cx.state<int>(0);
    return Text(title + " " + std::to_string(*taps)).accessibilityAction("tap", [taps] { taps.set(*taps + 1); });
  }
};

std::vector<std::string> labels(ViewGraph& g) {
  g.layout(g.idealSize());
  std::vector<std::string> out;
  AccessibilityNode tree = g.accessibilityTree();
  for (const auto* leaf : tree.leaves()) out.push_back(leaf->label);
  return out;
}

// Holds the state handle of the first body run so a test can write to it.
struct Holder {
  std::shared_ptr<std::optional<State<int>>> handle;
  bool operator==(const Holder&) const = default;
  View body(BodyContext& cx) const {
    auto s = cx.state<int>(0);
    if (!*handle) *handle = s;
    return Text(std::to_string(*s));
  }
};

TEST(ViewGraphState, StateSurvivesUpdatesAndAWriteRunsTheBodyAgain) {
  auto handle = std::make_shared<std::optional<State<int>>>();
  ViewGraph g;
  int invalidations = 0;
  g.setInvalidationHandler([&] { ++invalidations; });
  g.update(VStack({Holder{handle}}));
  EXPECT_EQ(labels(g), std::vector<std::string>{"0"});
  (*handle)->set(5);
  (*handle)->set(6);
  EXPECT_EQ(invalidations, 1);  // one notice until the next refresh
  EXPECT_TRUE(g.needsRefresh());
  EXPECT_TRUE(g.refresh());
  EXPECT_EQ(labels(g), std::vector<std::string>{"6"});
  // A new but equal tree keeps the node and its state.
  g.update(VStack({Holder{handle}}));
  EXPECT_EQ(labels(g), std::vector<std::string>{"6"});
  // Writing the same value again changes nothing.
  (*handle)->set(6);
  EXPECT_FALSE(g.needsRefresh());
}

TEST(ViewGraphState, ForEachKeepsStateWithEachIdAndIdResetsIt) {
  auto aHandle = std::make_shared<std::optional<State<int>>>();
  auto bHandle = std::make_shared<std::optional<State<int>>>();
  struct Item {
    std::string id;
    std::shared_ptr<std::optional<State<int>>> handle;
  };
  auto list = [&](std::vector<Item> items) {
    return VStack({ForEach(items, [](const Item& i) { return i.id; }, [](const Item& i) { return Holder{i.handle}; })});
  };
  ViewGraph g;
  g.update(list({{"a", aHandle}, {"b", bHandle}}));
  (*aHandle)->set(1);
  (*bHandle)->set(2);
  g.refresh();
  EXPECT_EQ(labels(g), (std::vector<std::string>{"1", "2"}));
  // Reordered: each element keeps its own state.
  g.update(list({{"b", bHandle}, {"a", aHandle}}));
  EXPECT_EQ(labels(g), (std::vector<std::string>{"2", "1"}));
  // A new id is a new view: its state starts again.
  auto fresh = std::make_shared<std::optional<State<int>>>();
  g.update(VStack({View(Holder{fresh}).id("x")}));
  EXPECT_EQ(labels(g), std::vector<std::string>{"0"});
}

// Views made while their container is placed (a geometry reader's content, a lazy stack's rows)
// keep their identity and state when the container gets a new description.
TEST(ViewGraphState, ViewsMadeWhilePlacedKeepTheirStateWhenTheirContainerChanges) {
  struct Case {
    const char* name;
    std::function<View(View)> container;
  };
  const Case cases[] = {
      {"geometry reader", [](View content) { return GeometryReader([content](const GeometryProxy&) { return content; }); }},
      {"lazy stack", [](View content) { return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {content})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bodies = std::make_shared<int>(0);
    ViewGraph g;
    auto show = [&](const std::string& title) {
      g.update(c.container(Counter{title, bodies}));
      g.refresh();
      g.layout({200, 100});
      std::vector<std::string> out;
      const AccessibilityNode tree = g.accessibilityTree();
      for (const auto* leaf : tree.leaves()) out.push_back(leaf->label);
      return out;
    };
    EXPECT_EQ(show("a"), std::vector<std::string>{"a 0"});
    ASSERT_TRUE(g.performAccessibilityAction("a 0", "tap"));
    EXPECT_EQ(show("a"), std::vector<std::string>{"a 1"});
    EXPECT_EQ(show("b"), std::vector<std::string>{"b 1"});
  }
}

TEST(ViewGraphState, WritesAfterTheViewIsGoneDoNothing) {
  auto handle = std::make_shared<std::optional<State<int>>>();
  ViewGraph g;
  g.update(Holder{handle});
  g.update(Text("other"));
  (*handle)->set(3);
  EXPECT_FALSE(g.needsRefresh());
}

// Rows whose descriptions are new at every update are brought up to date where they stand:
// the newest words deep inside each reach the screen, and each row keeps its own state.
TEST(ViewGraphState, RowsBroughtUpToDateInPlaceShowTheirNewestContentAndKeepTheirState) {
  auto bodies = std::make_shared<int>(0);
  auto rows = [&](const std::string& suffix) {
    return VStack({HStack({View(Counter{"a" + suffix, bodies}).padding(1)}),
                   HStack({Text("label"), VStack({View(Counter{"b" + suffix, bodies}).opacity(0.5)})}),
                   Counter{"c" + suffix, bodies}});
  };
  ViewGraph g;
  g.update(rows("1"));
  EXPECT_EQ(labels(g), (std::vector<std::string>{"a1 0", "label", "b1 0", "c1 0"}));
  ASSERT_TRUE(g.performAccessibilityAction("b1 0", "tap"));
  g.refresh();
  g.update(rows("2"));
  EXPECT_EQ(labels(g), (std::vector<std::string>{"a2 0", "label", "b2 1", "c2 0"}));
  ASSERT_TRUE(g.performAccessibilityAction("c2 0", "tap"));
  g.refresh();
  g.update(rows("3"));
  EXPECT_EQ(labels(g), (std::vector<std::string>{"a3 0", "label", "b3 1", "c3 1"}));
}

// An id keeps the identity of the view it is set on through the modifiers written around it:
// the same id keeps its state, another one starts it again and the view appears anew.
TEST(ViewGraphState, AnIdInsideAChainOfModifiersDecidesTheIdentity) {
  struct Case {
    const char* name;
    std::function<View(View)> around;
  };
  const Case cases[] = {
      {"id alone", [](View v) { return v; }},
      {"one modifier", [](View v) { return v.padding(1); }},
      {"a chain", [](View v) { return v.padding(1).opacity(0.5).frame(FixedFrame{.width = 80}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto handle = std::make_shared<std::optional<State<int>>>();
    int appeared = 0;
    auto show = [&](const std::string& id) {
      return VStack({Text("top"), c.around(HStack({Holder{handle}}).id(id)).onAppear([&] { ++appeared; })});
    };
    ViewGraph g;
    g.update(show("x"));
    (*handle)->set(4);
    g.refresh();
    g.update(show("x"));
    EXPECT_EQ(labels(g), (std::vector<std::string>{"top", "4"}));
    EXPECT_EQ(appeared, 1);
    handle->reset();
    g.update(show("y"));
    EXPECT_EQ(labels(g), (std::vector<std::string>{"top", "0"}));
    EXPECT_EQ(appeared, 2);
  }
}

TEST(ViewGraphSkipping, EqualViewsAreNotEvaluatedAgain) {
  auto bodies = std::make_shared<int>(0);
  ViewGraph g;
  EXPECT_TRUE(g.update(HStack({Counter{"cpu", bodies}, Text("x")})));
  EXPECT_EQ(*bodies, 1);
  EXPECT_FALSE(g.update(HStack({Counter{"cpu", bodies}, Text("x")})));
  EXPECT_EQ(*bodies, 1);
  // A change elsewhere re-evaluates only what changed.
  EXPECT_TRUE(g.update(HStack({Counter{"cpu", bodies}, Text("y")})));
  EXPECT_EQ(*bodies, 1);
  EXPECT_TRUE(g.update(HStack({Counter{"gpu", bodies}, Text("y")})));
  EXPECT_EQ(*bodies, 2);
  // An environment change reaches every body.
  EnvironmentValues dark;
  dark.colorScheme = ColorScheme::dark;
  g.setEnvironment(dark);
  EXPECT_TRUE(g.update(HStack({Counter{"gpu", bodies}, Text("y")})));
  EXPECT_EQ(*bodies, 3);
}

struct AccentKey {
  using Value = std::string;
  static Value defaultValue() { return "none"; }
};

struct EnvironmentProbe {
  bool operator==(const EnvironmentProbe&) const = default;
  View body(BodyContext& cx) const {
    const auto& env = cx.environment();
    return Text(env.get<AccentKey>() + (env.colorScheme == ColorScheme::dark ? " dark" : " light") +
                (env.isEnabled ? "" : " disabled") + " " + env.locale);
  }
};

TEST(ViewGraphEnvironment, ValuesFlowDownAndInnerSettingsWin) {
  EnvironmentValues env;
  env.locale = "en_US";
  ViewGraph g(env);
  g.update(VStack({EnvironmentProbe{},
                   VStack({EnvironmentProbe{}, View(EnvironmentProbe{}).environment<AccentKey>("inner")})
                       .environment<AccentKey>("outer")
                       .colorScheme(ColorScheme::dark)
                       .disabled(true)}));
  EXPECT_EQ(labels(g), (std::vector<std::string>{"none light en_US", "outer dark disabled en_US",
                                                 "inner dark disabled en_US"}));
  // Settings compare by value: the same settings again are the same view.
  View a = Text("t").environment<AccentKey>("x").font(Font::system(12));
  View b = Text("t").environment<AccentKey>("x").font(Font::system(12));
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == Text("t").environment<AccentKey>("y").font(Font::system(12)));
}

struct ActionKey {
  using Value = std::function<void()>;
  static Value defaultValue() { return nullptr; }
};
struct BeatKey {
  using Value = int;
  static Value defaultValue() { return 0; }
  static constexpr bool onlyBodiesRead = true;
};

// Reads the beat and the action in its body; counts its runs.
struct BeatProbe {
  std::shared_ptr<int> bodies;
  bool operator==(const BeatProbe&) const = default;
  View body(BodyContext& cx) const {
    ++*bodies;
    return VStack(0, {Text(cx.environment().get<BeatKey>() % 2 ? "odd" : "even").frame(FixedFrame{.width = 40, .height = 20}),
                      Rectangle().fill(Color::black()).frame(FixedFrame{.width = 40, .height = 20})});
  }
};

// A list row that reads the beat.
struct BeatProbeRow {
  bool operator==(const BeatProbeRow&) const = default;
  View body(BodyContext& cx) const { return Text("row beat " + std::to_string(cx.environment().get<BeatKey>())); }
};

// An action kept by its host and handed again is the same environment: nothing inside is
// evaluated again. A value only bodies read redraws only what the bodies build differently.
TEST(ViewGraphEnvironment, KeptActionsChangeNothingAndBodyOnlyValuesRedrawOnlyWhatChanged) {
  auto bodies = std::make_shared<int>(0);
  auto action = std::make_shared<const ActionKey::Value>([] {});
  auto screen = [&](int beat) {
    return View(BeatProbe{bodies}).environment<BeatKey>(beat).sharedEnvironment<ActionKey>(action);
  };
  ViewGraph g;
  g.update(screen(1));
  g.layout({40, 40});
  g.takeDamage();
  EXPECT_EQ(*bodies, 1);
  g.update(screen(1));
  g.layout({40, 40});
  EXPECT_EQ(*bodies, 1);
  EXPECT_FALSE(g.takeDamage());
  // A new action each time is another environment: the body runs again.
  g.update(View(BeatProbe{bodies}).environment<BeatKey>(1).environment<ActionKey>([] {}));
  EXPECT_EQ(*bodies, 2);

  g.update(screen(1));
  g.layout({40, 40});
  g.takeDamage();
  g.update(screen(3));  // another beat, the same text: nothing to redraw
  g.layout({40, 40});
  EXPECT_FALSE(g.takeDamage());
  g.update(screen(4));  // the text changes: only the text's row
  g.layout({40, 40});
  std::optional<Rect> damage = g.takeDamage();
  ASSERT_TRUE(damage);
  EXPECT_LE(damage->maxY(), 20);

  EnvironmentValues a, b;
  a.set<BeatKey>(1);
  b.set<BeatKey>(2);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a.drawsAlike(b));
  b.colorScheme = ColorScheme::dark;
  EXPECT_FALSE(a.drawsAlike(b));
}

// Reads the beat only once its state says so.
struct LateBeatReader {
  std::shared_ptr<std::optional<State<int>>> handle;
  bool operator==(const LateBeatReader&) const = default;
  View body(BodyContext& cx) const {
    auto reading = cx.state<int>(0);
    if (!*handle) *handle = reading;
    if (!*reading) return Text("waiting");
    return Text("beat " + std::to_string(cx.environment().get<BeatKey>()));
  }
};

// Beats pass by views where nothing reads them; a reader that appears there later, by a state
// change or as a list's row scrolled into view, still reads the newest beat.
TEST(ViewGraphEnvironment, AReaderAppearingWhereNoneWasReadsTheNewestBeat) {
  auto handle = std::make_shared<std::optional<State<int>>>();
  auto screen = [&](int beat) {
    return VStack(0, {Text("title"), VStack(0, {LateBeatReader{handle}}).padding(2),
                      ScrollView(LazyVStack(HorizontalAlignment::leading, 0,
                                            {ForEach(0, 40, [](int i) {
                                              if (i < 30) return Text("row " + std::to_string(i)).frame(FixedFrame{.height = 20});
                                              return View(BeatProbeRow{}).frame(FixedFrame{.height = 20});
                                            })}))
                          .frame(FixedFrame{.width = 100, .height = 100})})
        .environment<BeatKey>(beat);
  };
  ViewGraph g;
  for (int beat = 1; beat <= 3; ++beat) {
    g.update(screen(beat));
    g.layout({100, 200});
  }
  EXPECT_NE(g.accessibilityTree().find("waiting"), nullptr);
  (*handle)->set(1);
  g.refresh();
  g.layout({100, 200});
  EXPECT_NE(g.accessibilityTree().find("beat 3"), nullptr);

  g.update(screen(4));
  g.layout({100, 200});
  g.handlePointer({.kind = PointerEvent::Kind::scroll, .location = {50, 90}, .scrollDelta = {0, 1e9}});
  g.layout({100, 200});
  EXPECT_NE(g.accessibilityTree().find("row beat 4"), nullptr);
}

// Runs its body again when its state is written, showing the same late reader each time.
struct RerunAround {
  std::shared_ptr<std::optional<State<int>>> own;
  std::shared_ptr<std::optional<State<int>>> reader;
  bool operator==(const RerunAround&) const = default;
  View body(BodyContext& cx) const {
    auto runs = cx.state<int>(0);
    if (!*own) *own = runs;
    return VStack(0, {LateBeatReader{reader}});
  }
};

// Views that take values equal to theirs, then lag behind a beat and are brought up to date,
// still hand the newest beat to a reader that appears inside them afterwards.
TEST(ViewGraphEnvironment, AReaderInsideViewsBroughtUpToDateReadsTheNewestBeat) {
  auto own = std::make_shared<std::optional<State<int>>>();
  auto reader = std::make_shared<std::optional<State<int>>>();
  auto screen = [&](int beat) { return View(RerunAround{own, reader}).environment<BeatKey>(beat); };
  ViewGraph g;
  g.update(screen(1));
  g.layout({100, 100});
  EnvironmentValues other;
  other.set<BeatKey>(7);  // hidden by the view's own beat: what it hands on stays equal
  g.setEnvironment(other);
  g.update(screen(1));
  g.update(screen(2));  // nothing reads the beat yet: it passes the views by
  g.layout({100, 100});
  (*own)->set(1);
  g.refresh();
  g.layout({100, 100});
  (*reader)->set(1);
  g.refresh();
  g.layout({100, 100});
  EXPECT_NE(g.accessibilityTree().find("beat 2"), nullptr);
}

// Values compare whatever order their keys were set in, and tell a difference in what views
// draw from one only bodies read.
TEST(ViewGraphEnvironment, ValuesTellWhatKindOfDifferenceTheyHave) {
  using D = EnvironmentValues::Difference;
  EnvironmentValues base;
  base.set<AccentKey>("blue");
  base.set<BeatKey>(1);
  struct Case {
    const char* what;
    std::function<void(EnvironmentValues&)> change;
    D expected;
  };
  const std::vector<Case> cases{
      {"nothing", [](EnvironmentValues&) {}, D::none},
      {"the same values set again", [](EnvironmentValues& e) { e.set<BeatKey>(1); e.set<AccentKey>("blue"); }, D::none},
      {"the same values in another order",
       [](EnvironmentValues& e) {
         e = EnvironmentValues();
         e.set<BeatKey>(1);
         e.set<AccentKey>("blue");
       },
       D::none},
      {"a new beat", [](EnvironmentValues& e) { e.set<BeatKey>(2); }, D::onlyBodiesRead},
      {"a drawn value", [](EnvironmentValues& e) { e.set<AccentKey>("red"); }, D::drawn},
      {"a new beat and a drawn value", [](EnvironmentValues& e) { e.set<BeatKey>(2); e.set<AccentKey>("red"); }, D::drawn},
      {"a plain value", [](EnvironmentValues& e) { e.colorScheme = ColorScheme::dark; }, D::drawn},
      {"a key only bodies read, on one side only",
       [](EnvironmentValues& e) {
         e = EnvironmentValues();
         e.set<AccentKey>("blue");
       },
       D::onlyBodiesRead},
      {"a drawn key, on one side only", [](EnvironmentValues& e) { e.set<TintKey>(Color::white()); }, D::drawn},
  };
  for (const Case& c : cases) {
    EnvironmentValues other = base;
    c.change(other);
    EXPECT_EQ(base.difference(other), c.expected) << c.what;
    EXPECT_EQ(other.difference(base), c.expected) << c.what << ", the other way";
  }
}

// Shows the accent, the scheme and the beat it is given.
struct SettingsProbe {
  bool operator==(const SettingsProbe&) const = default;
  View body(BodyContext& cx) const {
    const auto& env = cx.environment();
    return Text(env.get<AccentKey>() + (env.colorScheme == ColorScheme::dark ? " dark " : " light ") +
                std::to_string(env.get<BeatKey>()));
  }
};

// A view that sets values hands them to the views inside, never to those beside it, and hands
// new ones whenever what it sets or what it is given changes.
TEST(ViewGraphEnvironment, SetValuesFollowEveryChangeAndStayInside) {
  struct Screen {
    std::function<View(View)> inner;  // the setting around the middle column
    std::string label = "x";
    int beat = 1;
    ColorScheme scheme = ColorScheme::light;  // the graph's
  };
  auto accent = [](std::string a) { return [a](View v) { return v.environment<AccentKey>(a); }; };
  auto dark = [](View v) { return v.colorScheme(ColorScheme::dark); };
  struct Step {
    const char* what;
    Screen screen;
    std::string middle;
  };
  const std::vector<Step> steps{
      {"first", {accent("a")}, "a light 1"},
      {"the same again", {accent("a")}, "a light 1"},
      {"a new setting around the same views", {accent("b")}, "b light 1"},
      {"the same setting around other views", {accent("b"), "y"}, "b light 1"},
      {"a new beat from above", {accent("b"), "y", 2}, "b light 2"},
      {"a new scheme from above", {accent("b"), "y", 2, ColorScheme::dark}, "b dark 2"},
      {"the scheme from above again", {accent("b"), "y", 2, ColorScheme::light}, "b light 2"},
      {"another kind of setting around the same views", {dark, "y", 2}, "none dark 2"},
      {"the beat again", {dark, "y", 3}, "none dark 3"},
  };
  ViewGraph g;
  for (const Step& step : steps) {
    const Screen& s = step.screen;
    EnvironmentValues env;
    env.colorScheme = s.scheme;
    g.setEnvironment(env);
    g.update(VStack({SettingsProbe{}, s.inner(VStack({SettingsProbe{}, Text(s.label)})), SettingsProbe{}})
                 .environment<BeatKey>(s.beat));
    const std::string outside = std::string("none ") + (s.scheme == ColorScheme::dark ? "dark " : "light ") +
                                std::to_string(s.beat);
    EXPECT_EQ(labels(g), (std::vector<std::string>{outside, step.middle, s.label, outside})) << step.what;
  }
}

// Runs its body without reading the beat, around a view that reads it.
struct BeatHolder {
  std::shared_ptr<int> bodies;
  std::shared_ptr<int> inner;
  bool operator==(const BeatHolder&) const = default;
  View body(BodyContext&) const {
    ++*bodies;
    return VStack(0, {Text("label"), BeatProbe{inner}});
  }
};

// A new beat runs again only the bodies that read it, however deep they lie, and the views
// between take the new value without being resolved again.
TEST(ViewGraphEnvironment, ANewBodyOnlyValueRunsOnlyTheBodiesThatReadIt) {
  auto holders = std::make_shared<int>(0), readers = std::make_shared<int>(0);
  ViewGraph g;
  auto screen = [&](int beat) { return View(BeatHolder{holders, readers}).padding(4).environment<BeatKey>(beat); };
  g.update(screen(1));
  g.layout({60, 80});
  EXPECT_EQ(*holders, 1);
  EXPECT_EQ(*readers, 1);
  g.update(screen(2));
  g.layout({60, 80});
  EXPECT_EQ(*holders, 1);
  EXPECT_EQ(*readers, 2);
  g.update(screen(2));
  EXPECT_EQ(*readers, 2);
  std::vector<std::string> shown = labels(g);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "even"), shown.end());
  // A value views draw with still reaches everything.
  g.update(View(BeatHolder{holders, readers}).padding(4).environment<BeatKey>(2).colorScheme(ColorScheme::dark));
  EXPECT_EQ(*holders, 2);
}

// Counts how often it is measured (and placed, when asked); its children stand in a column.
struct CountingColumn {
  std::shared_ptr<int> measured;
  std::shared_ptr<int> placed = nullptr;
  bool operator==(const CountingColumn&) const = default;
  Size sizeThatFits(ProposedSize proposal, const LayoutSubviews& subviews) const {
    ++*measured;
    Size size{0, 0};
    for (const auto& s : subviews) {
      Size one = s.sizeThatFits(proposal);
      size = {std::max(size.width, one.width), size.height + one.height};
    }
    return size;
  }
  void placeSubviews(Rect bounds, ProposedSize proposal, const LayoutSubviews& subviews) const {
    if (placed) ++*placed;
    double y = bounds.minY();
    for (const auto& s : subviews) {
      s.place({bounds.minX(), y}, UnitPoint::topLeading(), proposal);
      y += s.sizeThatFits(proposal).height;
    }
  }
};

// Reads the beat, shows a word that depends on it only when told to, beside a button whose
// action is new at every evaluation.
struct BeatFigure {
  bool wordFollowsBeat = false;
  bool operator==(const BeatFigure&) const = default;
  View body(BodyContext& cx) const {
    const int beat = cx.environment().get<BeatKey>();
    std::string word = wordFollowsBeat && beat > 2 ? "a longer word" : "word";
    return VStack(0, {Text(word), Button("Act", [] {})});
  }
};

// A body that runs again at every beat and lays out as before costs no measuring of the views
// around it; one whose result takes another size does.
TEST(ViewGraphLayout, ABodyRunAgainThatLaysOutAlikeLeavesTheSizesAroundIt) {
  auto measured = std::make_shared<int>(0);
  ViewGraph g;
  auto screen = [&](int beat, bool follows) {
    return CustomLayout(CountingColumn{measured}, {Text("title"), BeatFigure{follows}}).environment<BeatKey>(beat);
  };
  g.update(screen(1, false));
  g.layout({200, 200});
  g.takeDamage();
  const int first = *measured;
  g.update(screen(2, false));
  g.layout({200, 200});
  EXPECT_EQ(*measured, first);
  EXPECT_FALSE(g.takeDamage());

  g.update(screen(2, true));
  g.layout({200, 200});
  const int second = *measured;
  g.update(screen(3, true));  // the word grows
  g.layout({200, 200});
  EXPECT_GT(*measured, second);
  EXPECT_TRUE(g.takeDamage());
}

// A view drawn anew at the same size (a new colour, a new drawing), or given
// values that do not size it (what a screen reader speaks, a value watched, a deadline), costs
// no measuring or placing of the views around it, whatever it is: they keep their places and
// only the view is placed again. One whose size or baseline changes costs both.
TEST(ViewGraphLayout, AViewDrawnAnewAtTheSameSizeLeavesTheSizesAroundIt) {
  using namespace std::chrono_literals;
  const FakeClock clock;
  const auto drawing = [](Color c) { return Canvas([c](GraphicsContext& g, Size s) { g.fill(Path(Rect{{0, 0}, s}), c); }); };
  struct Case {
    const char* name;
    View before, after;
    bool measuredAgain;
    bool redrawn = true;
  };
  const Case cases[] = {
      {"a text of another colour", Text("CPU").foregroundColor(Color::black()), Text("CPU").foregroundColor(Color::white()), false},
      {"a new drawing", drawing(Color::black()), drawing(Color::white()), false},
      {"a shape of another colour", Rectangle().fill(Color::black()), Rectangle().fill(Color::white()), false},
      {"a new spoken value", Text("CPU").accessibilityValue("12%"), Text("CPU").accessibilityValue("34%"), false, false},
      {"a new value watched", Text("CPU").onChange(1, [] {}), Text("CPU").onChange(2, [] {}), false, false},
      {"a new deadline", Text("CPU").onDeadline(clock.now() + 1s, clock, [] {}), Text("CPU").onDeadline(clock.now() + 2s, clock, [] {}), false, false},
      {"a new value only bodies read", Text("CPU").environment<BeatKey>(1), Text("CPU").environment<BeatKey>(2), false, false},
      {"a geometry reader made anew", GeometryReader([](const GeometryProxy&) { return View(Text("CPU")); }),
       GeometryReader([](const GeometryProxy&) { return View(Text("GPU")); }), false},
      {"a new reading of the same width", Text("12").monospacedDigit(), Text("34").monospacedDigit(), false},
      {"a wider reading in a fixed frame", Text("1").frame(FixedFrame{.width = 40}), Text("123").frame(FixedFrame{.width = 40}), false},
      {"a wider reading", Text("12").monospacedDigit(), Text("123").monospacedDigit(), true},
      {"a reading on two lines", Text("12"), Text("1\n2"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto measured = std::make_shared<int>(0), placed = std::make_shared<int>(0);
    ViewGraph g;
    const auto screen = [&](const View& leaf) {
      return CustomLayout(CountingColumn{measured, placed}, {Text("title"), HStack(4, {leaf.frame(FlexibleFrame{.maxHeight = 40}), Text("%")})});
    };
    g.update(screen(c.before));
    g.layout({200, 200});
    g.takeDamage();
    const int first = *measured, placedFirst = *placed;
    g.update(screen(c.after));
    g.layout({200, 200});
    EXPECT_EQ(*measured > first, c.measuredAgain);
    EXPECT_EQ(*placed > placedFirst, c.measuredAgain);
    EXPECT_EQ(g.takeDamage().has_value(), c.redrawn);
  }
}

// A changed view whose size changes, or whose container reads more of it than its size,
// lays out exactly as the same view laid out afresh, however far up the change stops.
TEST(ViewGraphLayout, AChangeThatStopsPartWayUpLaysOutAsAFreshGraph) {
  const auto named = [](const std::string& text, const char* name) { return Text(text).accessibilityIdentifier(name); };
  const auto reading = [&](const std::string& text) { return named(text, "reading"); };
  const auto beside = [&](const View& v) {
    return HStack(VerticalAlignment::firstTextBaseline, 4, {v, named("%", "unit")});
  };
  const auto leadingBy = [&](double indent) {
    return VStack(HorizontalAlignment::leading, 0,
                  {named("title", "title"), reading("42").alignmentGuide(HorizontalAlignment::leading,
                                                                         [indent](const ViewDimensions&) { return -indent; })});
  };
  const auto ranked = [&](double priority) {
    return HStack(0, {named("a long title that must give way", "title"), reading("a long reading").layoutPriority(priority)})
        .frame(FixedFrame{.width = 120});
  };
  struct Case {
    const char* name;
    View before, after;
  };
  const Case cases[] = {
      {"a text growing past its fixed frame", beside(reading("1").frame(FixedFrame{.width = 20})),
       beside(reading("12345").frame(FixedFrame{.width = 20}))},
      {"a text in a flexible stack", HStack(0, {reading("1"), Spacer(), named("%", "unit")}),
       HStack(0, {reading("1234"), Spacer(), named("%", "unit")})},
      {"a taller text in a baseline row of a fixed frame", beside(reading("1")).frame(FixedFrame{.width = 100, .height = 60}),
       beside(reading("1\n2")).frame(FixedFrame{.width = 100, .height = 60})},
      {"a narrower reading under a title", VStack(HorizontalAlignment::leading, 0, {named("title", "title"), reading("a long reading")}),
       VStack(HorizontalAlignment::leading, 0, {named("title", "title"), reading("1")})},
      {"a reading of its ideal size that shrinks", VStack(0, {reading("123456").fixedSize(), named("%", "unit")}),
       VStack(0, {reading("1").fixedSize(), named("%", "unit")})},
      {"a reading on a new alignment guide", leadingBy(0), leadingBy(40)},
      {"a reading of a higher layout priority", ranked(0), ranked(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewGraph changed, fresh;
    changed.update(c.before);
    changed.layout({200, 200});
    changed.takeDamage();
    changed.update(c.after);
    changed.layout({200, 200});
    fresh.update(c.after);
    fresh.layout({200, 200});
    for (const char* name : {"reading", "unit", "title"}) EXPECT_EQ(changed.frameOf(name), fresh.frameOf(name)) << name;
    const std::optional<Rect> damage = changed.takeDamage();
    ASSERT_TRUE(damage.has_value());
    EXPECT_EQ(damage->unionWith(*fresh.frameOf("reading")), *damage);
  }
}

// A reading of the beat, always two digits wide.
struct BeatReading {
  bool operator==(const BeatReading&) const = default;
  View body(BodyContext& cx) const {
    return Text(std::to_string(10 + cx.environment().get<BeatKey>() % 90)).monospacedDigit().accessibilityIdentifier("reading");
  }
};
// A title and the reading, as several views: a list where it stands.
struct TitledReading {
  bool operator==(const TitledReading&) const = default;
  View body(BodyContext&) const { return Group({Text("CPU"), View(BeatReading{})}); }
};

// Views that their container places itself (a list's views, a grid row's cells) keep their
// places when one of them is drawn anew at its size: that view alone is placed and drawn again,
// where it is, and nothing around it is laid out again.
TEST(ViewGraphLayout, AViewDrawnAnewInAListOrAGridRowIsDrawnAgainWhereItIs) {
  const View reading = View(BeatReading{});
  struct Case {
    const char* name;
    View content;
  };
  const Case cases[] = {
      {"in a stack", HStack(4, {Text("GPU"), reading})},
      {"in a list", HStack(4, {Text("GPU"), View(TitledReading{})})},
      {"in a grid row", Grid({GridRow{{Text("GPU"), Text("7")}}, GridRow{{Text("CPU"), reading}}})},
      {"in a modified grid row",
       Grid({GridRow{{Text("GPU"), Text("7")}}, makeGridRow(GridRow{{Text("CPU"), reading}}).accessibilityIdentifier("row")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto measured = std::make_shared<int>(0), placed = std::make_shared<int>(0);
    const auto screen = [&](int beat) {
      return CustomLayout(CountingColumn{measured, placed}, {Text("title"), c.content}).environment<BeatKey>(beat);
    };
    ViewGraph kept;
    kept.update(screen(1));
    kept.layout({200, 200});
    kept.takeDamage();
    const int placedFirst = *placed;
    kept.update(screen(2));
    kept.layout({200, 200});
    EXPECT_EQ(*placed, placedFirst);
    const std::optional<Rect> damage = kept.takeDamage(), shown = kept.frameOf("reading");
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(damage && damage->unionWith(*shown) == *damage) << "the reading is drawn again";
    ViewGraph fresh;
    fresh.update(screen(2));
    fresh.layout({200, 200});
    EXPECT_EQ(shown, fresh.frameOf("reading"));
  }
}

// A view placed after others lands where their widths add up to, and adding them in another
// order (a neighbour's text grew, its spacer shrank as much) lands a few ulps apart: that is
// the place it is drawn at, so it is not drawn again. A move of a pixel's fraction still is.
TEST(ViewGraphLayout, AViewPlacedAFewUlpsApartIsNotDrawnAgain) {
  const auto row = [](double x) {
    return ZStack(Alignment::topLeading(),
                  {Rectangle().frame(FixedFrame{.width = 34, .height = 16}).accessibilityIdentifier("window").offset(x, 0)});
  };
  struct Case {
    double before, after;  // where the widths before it put the view
    bool drawnAgain;
  };
  const Case cases[] = {
      {36.1 + 6.3 + 263.6, 36.1 + 263.6 + 6.3, false},
      {36.1 + 263.6 + 6.3, 36.1 + 6.3 + 263.6, false},
      {270.3, 270.3 + 1.0 / 64, true},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.before, c.after) << "the sums must differ in their last bits";
    ViewGraph g;
    g.update(row(c.before));
    g.layout({376, 16});
    g.takeDamagedAreas();
    const std::optional<Rect> shown = g.frameOf("window");
    ASSERT_TRUE(shown.has_value());
    g.update(row(c.after));
    g.layout({376, 16});
    bool drawn = false;
    for (const Rect& d : g.takeDamagedAreas()) drawn = drawn || d.intersects(*shown);
    EXPECT_EQ(drawn, c.drawnAgain) << c.before << " -> " << c.after;
  }
}

// A row of a window's grid of tiles: two tiles, each with a reading that changes every second
// (the beat) at the same width, and a chart that grows from second 3 in the row that `grows`.
constexpr int kGridRows = 12;
std::string tileName(int row, int column) { return std::to_string(row) + "." + std::to_string(column); }
struct TileRow {
  int row = 0;
  bool grows = false;
  bool operator==(const TileRow&) const = default;
  View body(BodyContext& cx) const {
    const int second = cx.environment().get<BeatKey>();
    const auto tile = [&](int column) {
      const std::string name = tileName(row, column);
      const int percent = 10 + (second * 7 + row + column) % 90;
      return VStack(HorizontalAlignment::leading, 4,
                    {Text("tile " + name),
                     Text(std::to_string(percent) + "%").monospacedDigit().accessibilityIdentifier("reading " + name),
                     Rectangle().frame(FixedFrame{.height = grows && second >= 3 ? 90.0 : 30.0}).accessibilityIdentifier("chart " + name)})
          .frame(FlexibleFrame{.maxWidth = kInfinity})
          .accessibilityIdentifier("tile " + name);
    };
    return HStack(8, {tile(0), tile(1)}).accessibilityIdentifier("row " + std::to_string(row));
  }
};
// The grid at a given second: the rows in a scrolling lazy stack, described alike every second.
View tileGrid(int second, int growingRow, const std::shared_ptr<ScrollPosition>& position) {
  ViewList rows;
  for (int row = 0; row < kGridRows; ++row) rows.push_back(View(TileRow{row, row == growingRow}));
  return ScrollView(LazyVStack(HorizontalAlignment::leading, 8, std::move(rows)).padding(10), {.position = position})
      .environment<BeatKey>(second);
}

// Every named frame of the grid, absent where the row is not laid out.
std::map<std::string, std::optional<Rect>> gridFrames(const ViewGraph& g) {
  std::map<std::string, std::optional<Rect>> out;
  for (int row = 0; row < kGridRows; ++row) {
    out["row " + std::to_string(row)] = g.frameOf("row " + std::to_string(row));
    for (int column = 0; column < 2; ++column)
      for (const char* part : {"tile ", "reading ", "chart "}) {
        const std::string id = part + tileName(row, column);
        out[id] = g.frameOf(id);
      }
  }
  return out;
}

// A grid kept from second to second places again only what a new reading changed; whatever else
// happens that second, it shows every tile where a grid laid out afresh would (one scrolled
// where the kept one is scrolled, having measured the rows it passed on the way).
TEST(ViewGraphLayout, AGridKeptFromSecondToSecondIsPlacedAsOneLaidOutAfresh) {
  const Size window{300, 200};
  struct Case {
    const char* name;
    int growingRow = -1;
    Size size;
    std::optional<double> scrolledTo;
    int lastSecond = 3;
  };
  const Case cases[] = {
      {"only the readings changed", -1, window},
      {"a chart in a row grows", 1, window},
      {"a chart in a row at the bottom edge grows", 2, window},
      {"the window narrows", -1, {240, 200}},
      {"the window is scrolled", -1, window, 150.0},
      {"the window grows to show another row", -1, {300, 330}},
      {"the window grows while the readings stay", -1, {300, 330}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvironmentValues unsnapped;
    unsnapped.displayScale = 0;  // positions compared exactly
    const auto keptPosition = std::make_shared<ScrollPosition>(), freshPosition = std::make_shared<ScrollPosition>();
    ViewGraph kept(unsnapped);
    for (int second = 0; second < 3; ++second) {
      kept.update(tileGrid(second, c.growingRow, keptPosition));
      kept.layout(window);
    }
    if (c.scrolledTo) keptPosition->scrollTo(*c.scrolledTo);
    kept.update(tileGrid(c.lastSecond, c.growingRow, keptPosition));
    kept.layout(c.size);

    ViewGraph fresh(unsnapped);
    fresh.update(tileGrid(c.lastSecond, c.growingRow, freshPosition));
    fresh.layout(c.size);
    if (c.scrolledTo) {
      freshPosition->scrollTo(*c.scrolledTo);
      fresh.layout(c.size);
    }
    const auto keptFrames = gridFrames(kept), freshFrames = gridFrames(fresh);
    for (const auto& [id, frame] : freshFrames) {
      const std::optional<Rect>& shown = keptFrames.at(id);
      EXPECT_EQ(shown.has_value(), frame.has_value()) << id;
      if (!shown || !frame) continue;
      EXPECT_NEAR(shown->minX(), frame->minX(), 1e-9) << id;
      EXPECT_NEAR(shown->minY(), frame->minY(), 1e-9) << id;
      EXPECT_NEAR(shown->width(), frame->width(), 1e-9) << id;
      EXPECT_NEAR(shown->height(), frame->height(), 1e-9) << id;
    }
  }
}

TEST(ViewEquality, ClosuresNeverCompareEqual) {
  EXPECT_TRUE(Rectangle().fill(Color::black()) == Rectangle().fill(Color::black()));
  EXPECT_FALSE(Rectangle().fill(Color::black()) == Circle().fill(Color::black()));
  auto reader = [](const GeometryProxy&) { return View(); };
  EXPECT_FALSE(GeometryReader(reader) == GeometryReader(reader));
}

}  // namespace
}  // namespace vorbel
