// Interaction driven by synthetic events: clicks, drags, hover, keys, focus, drops, menus,
// presentations and scrolling.
#include "Platform/Base/MainExecutor.h"
#include "Platform/ViewKit/Clipboard.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Internal/LineEditor.h"
#include "Platform/ViewKit/Internal/ResolvedText.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Interaction.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "tests/Platform/ViewKit/FakeClipboard.h"
#include "tests/Support/ScopedProcessLocale.h"

#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vorbel {

void PrintTo(const TextSelection& s, std::ostream* out) { *out << "anchor " << s.anchor << ", caret " << s.caret; }

namespace {

using Kind = PointerEvent::Kind;

// A graph laid out at its ideal size (or `size`), driven like a window.
struct Window {
  ViewGraph graph;
  explicit Window(const View& v, std::optional<Size> size = std::nullopt, EnvironmentValues env = {}) : graph(std::move(env)) {
    show(v, size);
  }
  void show(const View& v, std::optional<Size> size = std::nullopt) {
    graph.update(v);
    graph.layout(size ? *size : graph.idealSize());
  }
  Point centre(const std::string& id) {
    Rect r = *graph.frameOf(id);
    return {r.midX(), r.midY()};
  }
  void click(Point p, PointerEvent::Button b = PointerEvent::Button::primary) {
    graph.handlePointer({.kind = Kind::press, .location = p, .button = b});
    graph.handlePointer({.kind = Kind::release, .location = p, .button = b});
  }
  void click(const std::string& id) { click(centre(id)); }
  void key(Key k, KeyModifiers m = KeyModifiers::none) { graph.handleKey({k, {}, m}); }
  void type(const std::string& text) { graph.handleKey(KeyPress::typed(text)); }
};

// A binding over a plain variable owned by the test.
template <class T>
Binding<T> bound(T& v) {
  return Binding<T>([&v] { return v; }, [&v](T n) { v = std::move(n); });
}

TEST(Buttons, AClickAnywhereOnTheRectangleActsAndReadsAsOneButton) {
  int taps = 0;
  View b = Button(HStack({Text("Reset"), Spacer(20), Text("all")}), [&] { ++taps; })
               .buttonStyle(ButtonStyle::plain)
               .accessibilityIdentifier("b");
  Window w(VStack({b, Text("below").accessibilityIdentifier("below")}));
  Rect r = *w.graph.frameOf("b");
  w.click(Point{r.midX(), r.midY()});  // between the two words: no text there
  EXPECT_EQ(taps, 1);
  w.click("below");
  EXPECT_EQ(taps, 1);
  // Press inside, release outside: nothing.
  w.graph.handlePointer({.kind = Kind::press, .location = {r.midX(), r.midY()}});
  w.graph.handlePointer({.kind = Kind::release, .location = w.centre("below")});
  EXPECT_EQ(taps, 1);
  const AccessibilityNode tree = w.graph.accessibilityTree();
  const AccessibilityNode* e = tree.find("Reset all");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->traits, AccessibilityTrait::isButton);
  EXPECT_TRUE(w.graph.performAccessibilityAction("Reset all", "press"));
  EXPECT_EQ(taps, 2);
  // Disabled: neither clicks nor the accessibility press act.
  w.show(VStack({b.disabled(true)}));
  w.click(w.centre("b"));
  EXPECT_FALSE(w.graph.performAccessibilityAction("Reset all", "press"));
  EXPECT_EQ(taps, 2);
}

TEST(Controls, TogglesPickersSlidersAndSteppersChangeTheirBindings) {
  bool on = false;
  int unit = 0;
  double level = 0;
  int steps = 0;
  auto screen = [&] {
    return VStack({Toggle("Sound", bound(on), ToggleStyle::switchStyle).accessibilityIdentifier("toggle"),
                   Picker("Unit", bound(unit), {{0, "C"}, {1, "F"}}, PickerStyle::segmented),
                   Slider(bound(level), 0, 100, 10).frame(FixedFrame{.width = 116}).accessibilityIdentifier("slider"),
                   Stepper(Text("Size"), [&] { ++steps; }, [&] { --steps; })});
  };
  Window w(screen());
  w.click("toggle");
  EXPECT_TRUE(on);
  w.show(screen());
  EXPECT_EQ(w.graph.accessibilityTree().find("Sound")->value, "1");
  EXPECT_TRUE(w.graph.performAccessibilityAction("F", "press"));
  EXPECT_EQ(unit, 1);
  Rect s = *w.graph.frameOf("slider");
  w.click(Point{s.minX() + 8 + 100 * 0.46, s.midY()});  // 46 % of the track snaps to 50
  EXPECT_DOUBLE_EQ(level, 50);
  w.show(screen());
  EXPECT_TRUE(w.graph.performAccessibilityAction("Size", "increment"));
  EXPECT_TRUE(w.graph.performAccessibilityAction("Size", "increment"));
  EXPECT_TRUE(w.graph.performAccessibilityAction("Size", "decrement"));
  EXPECT_EQ(steps, 1);
}

TEST(Hover, EnterMoveAndExitReachTheViewsUnderThePointer) {
  std::vector<std::string> seen;
  View v = VStack(0, {Rectangle().frame(FixedFrame{.width = 50, .height = 20}).onHover([&](bool in) {
                        seen.push_back(in ? "in" : "out");
                      }),
                      Rectangle().frame(FixedFrame{.width = 50, .height = 20}).onContinuousHover([&](HoverPhase p) {
                        seen.push_back(p ? "at " + std::to_string(int(p->x)) + "," + std::to_string(int(p->y)) : "gone");
                      })});
  Window w(v);
  w.graph.handlePointer({.kind = Kind::move, .location = {10, 5}});
  w.graph.handlePointer({.kind = Kind::move, .location = {12, 6}});
  w.graph.handlePointer({.kind = Kind::move, .location = {12, 26}});
  w.graph.handlePointer({.kind = Kind::exit});
  EXPECT_EQ(seen, (std::vector<std::string>{"in", "out", "at 12,6", "gone"}));
}

TEST(Focus, TabWalksTheStopsInViewOrderSkippingDisabledOnes) {
  auto stop = [](const std::string& id) { return Rectangle().frame(FixedFrame{.width = 10, .height = 10}).focusable(true, id); };
  Window w(VStack({HStack({stop("a"), stop("b").disabled(true)}), stop("c"), stop("d")}));
  std::vector<std::string> ids;
  for (const auto& s : w.graph.focusStops()) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "c", "d"}));
  w.key(Key::tab);
  EXPECT_EQ(w.graph.focusedId(), "a");
  w.key(Key::tab);
  w.key(Key::tab);
  w.key(Key::tab);  // wraps around
  EXPECT_EQ(w.graph.focusedId(), "a");
  w.key(Key::tab, KeyModifiers::shift);
  EXPECT_EQ(w.graph.focusedId(), "d");
}

TEST(Focus, KeyHandlersRunInnerFirstAndBindingsFollowFocus) {
  std::vector<std::string> log;
  bool aFocused = false;
  auto screen = [&] {
    return VStack({Rectangle().frame(FixedFrame{.width = 10, .height = 10}).focusable(true, "a").focused(bound(aFocused)).onKeyPress(Key::space, [&] {
                     log.push_back("a space");
                     return KeyPressResult::handled;
                   }),
                   Rectangle().frame(FixedFrame{.width = 10, .height = 10}).focusable(true, "b")})
        .onKeyPress([&](const KeyPress& k) {
          log.push_back(k.key == Key::space ? "root space" : "root other");
          return KeyPressResult::handled;
        });
  };
  Window w(screen());
  w.key(Key::space);  // nothing focused: the root's handler
  aFocused = true;    // a binding set to true focuses its view at the next update
  w.show(screen());
  EXPECT_EQ(w.graph.focusedId(), "a");
  w.key(Key::space);
  w.key(Key::upArrow);
  EXPECT_EQ(log, (std::vector<std::string>{"root space", "a space", "root other"}));
  w.graph.focus("b");
  EXPECT_FALSE(aFocused);
}

// A screen reader follows the focus through the element that speaks for each stop: the control
// of a stop around a row, a text field itself, and an element made of a control's views, which
// a press presses.
TEST(Focus, TheElementThatSpeaksForAStopCarriesItsFocus) {
  int resets = 0;
  bool on = false;
  std::string name;
  View row = HStack({Text("Size"), Button("Reset", [&] { ++resets; })}).focusable(true, "row");
  View switchRow = Button(HStack({Text("Show panel"), Text("Off")}), [&] { on = !on; })
                       .focusable(true, "switch")
                       .accessibilityElement()
                       .accessibilityLabel("Show panel")
                       .accessibilityAddTraits(AccessibilityTrait::isToggle);
  Window w(VStack({row, switchRow, TextField("Name", bound(name)), Text("Plain")}));
  const auto focusOf = [&](const std::string& label) {
    const AccessibilityNode tree = w.graph.accessibilityTree();
    const AccessibilityNode* e = tree.find(label);
    EXPECT_NE(e, nullptr) << label;
    return e ? std::pair{e->isFocusable, e->isFocused} : std::pair{false, false};
  };
  using Marks = std::pair<bool, bool>;  // focusable, focused
  EXPECT_EQ(focusOf("Size"), Marks(false, false));
  EXPECT_EQ(focusOf("Plain"), Marks(false, false));
  const std::string stops[] = {"Reset", "Show panel", "Name"};
  for (const std::string& focused : stops) {
    w.key(Key::tab);
    for (const std::string& stop : stops) EXPECT_EQ(focusOf(stop), Marks(true, stop == focused)) << focused << ": " << stop;
  }
  EXPECT_TRUE(w.graph.performAccessibilityAction("Show panel", "press"));
  EXPECT_TRUE(on);
}

// A focused stop rebuilt as a new view (here: moved to another place under its id) keeps the
// focus, and keys reach the new view's handler; one that is gone takes the focus with it, and
// does not take it back when it shows again.
TEST(Focus, AFocusedStopRebuiltElsewhereKeepsTheFocus) {
  std::vector<std::string> log;
  auto stop = [&](const std::string& id) {
    return Rectangle()
        .frame(FixedFrame{.width = 10, .height = 10})
        .focusable(true, id)
        .onKeyPress(Key::space, [&log, id] {
          log.push_back(id);
          return KeyPressResult::handled;
        })
        .id(ViewId(id));
  };
  Window w(VStack({stop("a"), stop("b"), stop("c")}));
  ASSERT_TRUE(w.graph.focus("c"));
  w.show(VStack({stop("c"), stop("a"), stop("b")}));
  EXPECT_EQ(w.graph.focusedId(), "c");
  w.key(Key::space);
  EXPECT_EQ(log, std::vector<std::string>{"c"});
  w.key(Key::tab);
  EXPECT_EQ(w.graph.focusedId(), "a") << "Tab goes on from the stop's new place";

  w.show(VStack({stop("c"), stop("b")}));
  EXPECT_EQ(w.graph.focusedId(), std::nullopt);
  w.show(VStack({stop("a"), stop("c"), stop("b")}));
  EXPECT_EQ(w.graph.focusedId(), std::nullopt);
}

// A focused stop that is gone hands the focus to the stop that prefers it, where there is one;
// a stop that stays keeps it, and the default stop takes nothing while another holds it.
TEST(Focus, AStopThatGoesAwayHandsTheFocusToTheDefaultStop) {
  auto stop = [](const std::string& id) { return Rectangle().frame(FixedFrame{.width = 10, .height = 10}).focusable(true, id); };
  auto screen = [&](bool withB) {
    ViewList stops{stop("a"), stop("corner").prefersDefaultFocus()};
    if (withB) stops.push_back(stop("b"));
    return VStack(std::move(stops));
  };
  Window w(screen(true));
  EXPECT_EQ(w.graph.focusedId(), std::nullopt) << "nothing takes the focus by itself";
  ASSERT_TRUE(w.graph.focus("a"));
  w.show(screen(false));
  EXPECT_EQ(w.graph.focusedId(), "a");
  w.show(screen(true));
  ASSERT_TRUE(w.graph.focus("b"));
  w.show(screen(false));
  EXPECT_EQ(w.graph.focusedId(), "corner");
}

// Space and Return press the focused control: its own Space handler first, else the control
// inside the stop, as a click would (a menu button shows its menu). A text field keeps Return
// for itself, Return with a modifier presses nothing, and a Return the focus leaves goes on to
// the default button. A focused switch or check box flips with Space only: Return presses the
// default button, as on any desktop.
TEST(Focus, SpaceAndReturnPressTheFocusedControl) {
  std::vector<std::string> log;
  std::string typed;
  bool on = false;
  View screen = VStack({Rectangle().frame(FixedFrame{.width = 10, .height = 10}).focusable(true, "handler").onKeyPress(Key::space, [&] {
                          log.push_back("handler");
                          return KeyPressResult::handled;
                        }),
                        Toggle("Kit switch", bound(on), ToggleStyle::switchStyle).focusable(true, "kit switch"),
                        // A button that a view makes into a switch of its own look.
                        Button("Own switch", [&] { on = !on; })
                            .focusable(true, "own switch")
                            .onKeyPress(Key::space, [&] {
                              on = !on;
                              return KeyPressResult::handled;
                            })
                            .accessibilityElement()
                            .accessibilityAddTraits(AccessibilityTrait::isToggle),
                        Button("Plain", [&] { log.push_back("plain"); }).focusable(true, "button"),
                        Menu(Text("Layouts"), {{.title = "General"}}).focusable(true, "menu"),
                        Rectangle().frame(FixedFrame{.width = 10, .height = 10}).focusable(true, "bare"),
                        TextField("Name", bound(typed)).onSubmit([&] { log.push_back("submit"); }).accessibilityIdentifier("field"),
                        Button("Done", [&] { log.push_back("default"); }).keyboardShortcut(KeyboardShortcut::defaultAction())});
  struct Case {
    std::string focused;
    Key key;
    KeyModifiers modifiers;
    std::string pressed;  // empty: nothing
  };
  const Case cases[] = {
      {"handler", Key::returnKey, KeyModifiers::none, "handler"},
      {"button", Key::space, KeyModifiers::none, "plain"},
      {"button", Key::returnKey, KeyModifiers::none, "plain"},
      {"button", Key::returnKey, KeyModifiers::command, ""},
      {"menu", Key::returnKey, KeyModifiers::none, "menu"},
      {"bare", Key::returnKey, KeyModifiers::none, "default"},
      {"field", Key::returnKey, KeyModifiers::none, "submit"},
      {"kit switch", Key::returnKey, KeyModifiers::none, "default"},
      {"kit switch", Key::space, KeyModifiers::none, "flip"},
      {"own switch", Key::returnKey, KeyModifiers::none, "default"},
      {"own switch", Key::space, KeyModifiers::none, "flip"},
  };
  for (const Case& c : cases) {
    Window w(screen);
    ASSERT_TRUE(w.graph.focus(c.focused)) << c.focused;
    log.clear();
    on = false;
    w.key(c.key, c.modifiers);
    if (w.graph.shownMenu()) log.push_back("menu");
    if (on) log.push_back("flip");
    EXPECT_EQ(log, c.pressed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.pressed})
        << c.focused << (c.key == Key::space ? " Space" : " Return");
  }
  EXPECT_EQ(typed, "") << "Return types nothing into a field";

  Window alone(Toggle("Alone", bound(on), ToggleStyle::switchStyle).focusable(true, "alone"));
  ASSERT_TRUE(alone.graph.focus("alone"));
  on = false;
  alone.key(Key::returnKey);
  EXPECT_TRUE(on) << "with no default button, Return flips the switch";
}

TEST(TextFields, TypingEditsTheBindingAndReturnOrLeavingCommits) {
  std::string text = "4";
  std::vector<std::string> commits;
  int submits = 0;
  auto screen = [&] {
    return VStack({TextField("Value", bound(text), [&] { commits.push_back(text); })
                       .onSubmit([&] { ++submits; })
                       .accessibilityIdentifier("field"),
                   Rectangle().frame(FixedFrame{.width = 10, .height = 10}).focusable(true, "next")});
  };
  Window w(screen());
  w.click("field");
  EXPECT_EQ(w.graph.focusedId(), "field");
  w.type("2");
  w.key(Key::leftArrow);
  w.key(Key::leftArrow);
  w.type("-");
  EXPECT_EQ(text, "-42");
  w.key(Key::returnKey);
  EXPECT_EQ(commits, std::vector<std::string>{"-42"});
  EXPECT_EQ(submits, 1);
  w.key(Key::home);
  w.key(Key::deleteBackward);  // caret at the start: nothing to delete
  w.key(Key::end);
  w.key(Key::deleteBackward);
  w.key(Key::tab);  // leaving the field commits again
  EXPECT_EQ(commits, (std::vector<std::string>{"-42", "-4"}));
  EXPECT_EQ(w.graph.focusedId(), "next");
}

// A field above a button and a blank strip, recording its commits and the button's taps in order.
struct FieldAboveAButton {
  std::string text;
  bool fieldShown = true;
  std::vector<std::string> events;
  Window window{screen()};
  View screen() {
    ViewList parts;
    if (fieldShown) {
      parts.push_back(TextField("Value", bound(text), [this] { events.push_back("commit " + text); })
                          .accessibilityIdentifier("field")
                          .frame(FixedFrame{.width = 100, .height = 20}));
    }
    parts.push_back(Button("Plus", [this] { events.push_back("plus"); })
                        .accessibilityIdentifier("plus")
                        .frame(FixedFrame{.width = 100, .height = 20}));
    parts.push_back(View(Color::clear()).frame(FixedFrame{.width = 100, .height = 20}).accessibilityIdentifier("blank"));
    return VStack(0, std::move(parts));
  }
};

// What was typed is committed, before anything else acts, when the field is left without a
// focus change, and only once; a field left untouched commits nothing.
TEST(TextFields, AnEditIsCommittedByAClickElsewhereAHiddenWindowOrTheFieldGoingAway) {
  struct Case {
    const char* name;
    std::string typed;
    std::function<void(FieldAboveAButton&)> leave;
    std::vector<std::string> events;
    bool keepsFocus = true;
    std::vector<std::string> thenPlus = {"plus"};  // a click on the button after that
  };
  const auto clickPlus = [](FieldAboveAButton& f) { f.window.click("plus"); };
  const std::vector<Case> cases{
      {"a click on a button", "78", clickPlus, {"commit 78", "plus"}},
      {"a click on a blank spot", "78", [](FieldAboveAButton& f) { f.window.click("blank"); }, {"commit 78"}},
      {"a click inside the field", "78", [](FieldAboveAButton& f) { f.window.click("field"); }, {}, true,
       {"commit 78", "plus"}},
      {"the window hidden", "78", [](FieldAboveAButton& f) { f.window.graph.endEditing(); }, {"commit 78"}},
      {"the field going away", "78",
       [](FieldAboveAButton& f) {
         f.fieldShown = false;
         f.window.show(f.screen());
       },
       {"commit 78"},
       false},
      {"nothing typed", "", clickPlus, {"plus"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldAboveAButton f;
    ASSERT_TRUE(f.window.graph.focus("field"));
    if (!c.typed.empty()) f.window.type(c.typed);
    c.leave(f);
    EXPECT_EQ(f.events, c.events);
    EXPECT_EQ(f.window.graph.focusedId(), c.keepsFocus ? std::optional<std::string>("field") : std::nullopt);
    if (!c.keepsFocus) continue;
    f.events.clear();
    clickPlus(f);
    EXPECT_EQ(f.events, c.thenPlus) << "committed once";
  }
}

using testing::FakeClipboard;

KeyPress press(Key key, KeyModifiers modifiers = KeyModifiers::none) { return {key, {}, modifiers}; }
KeyPress ctrl(Key key, KeyModifiers more = KeyModifiers::none) { return press(key, KeyModifiers::command | more); }
KeyPress ctrl(const char* letter) { return {Key::character, letter, KeyModifiers::command}; }
KeyPress shift(Key key) { return press(key, KeyModifiers::shift); }

// A focused text field (caret at the end of `text`) over a fake clipboard.
struct EditedField {
  std::string text;
  FakeClipboard clipboard;
  std::function<void()> onCommit;
  Window window;
  EditedField(std::string start, std::string clipped = {}, std::function<void()> commit = {})
      : text(std::move(start)), onCommit(std::move(commit)), window(field(), Size{300, 40}, withClipboard()) {
    clipboard.held = std::move(clipped);
    window.graph.focus("field");
  }
  View field() {
    return TextField("Value", bound(text), [this] {
             if (onCommit) onCommit();
           })
        .textFieldStyle(TextFieldStyle::plain)
        .accessibilityIdentifier("field")
        .frame(FixedFrame{.width = 300, .height = 40});
  }
  EnvironmentValues withClipboard() {
    EnvironmentValues env;
    env.set<ClipboardKey>(&clipboard);
    return env;
  }
  void refresh() { window.show(field(), Size{300, 40}); }
  TextSelection selection() const { return *window.graph.accessibilityTree().find("Value")->textSelection; }
  // Where a press at the end of `prefix` lands, in the window.
  Point after(const std::string& prefix) const {
    const Rect frame = *window.graph.frameOf("field");
    const double width = layoutText(prefix, resolveText(TextAttributes{}, EnvironmentValues{}).style, TextOptions{.lineLimit = 1},
                                    ProposedSize::unspecified())
                             .size.width;
    return {frame.minX() + width, frame.midY()};
  }
};

TEST(TextFields, EditingKeysMoveTheCaretSelectAndUseTheClipboard) {
  struct Case {
    const char* name;
    std::string start;
    std::vector<KeyPress> keys;
    std::string text;
    TextSelection selection;  // anchor, caret
    std::string clipboard = "before";
  };
  const Key left = Key::leftArrow, right = Key::rightArrow;
  const KeyModifiers shiftHeld = KeyModifiers::shift;
  const std::vector<Case> cases{
      {"Shift+Left selects back one letter at a time", "hello world", {shift(left), shift(left)}, "hello world", {11, 9}},
      {"Shift+Home selects to the start", "hello world", {shift(Key::home)}, "hello world", {11, 0}},
      {"Shift+End from the middle selects to the end", "hello world",
       {press(Key::home), press(right), shift(Key::end)}, "hello world", {1, 11}},
      {"Shift+Right shrinks a selection made backwards", "hello world",
       {shift(left), shift(left), shift(right)}, "hello world", {11, 10}},
      {"Right without Shift ends the selection at its end", "hello world",
       {press(Key::home), shift(right), shift(right), press(right)}, "hello world", {2, 2}},
      {"Left without Shift ends the selection at its start", "hello world", {shift(Key::home), press(left)}, "hello world", {0, 0}},
      {"Ctrl+A selects everything", "hello world", {press(Key::home), ctrl("a")}, "hello world", {0, 11}},
      {"typing replaces the selection", "hello world", {ctrl("a"), KeyPress::typed("bye")}, "bye", {3, 3}},
      {"Space replaces the selection", "hello world", {shift(Key::home), press(Key::space)}, " ", {1, 1}},
      {"BackSpace deletes the selection only", "hello world", {shift(left), shift(left), press(Key::deleteBackward)},
       "hello wor", {9, 9}},
      {"Delete deletes the selection only", "hello world", {press(Key::home), shift(right), press(Key::deleteForward)},
       "ello world", {0, 0}},
      {"Ctrl+BackSpace deletes the word before the caret", "hello world", {ctrl(Key::deleteBackward)}, "hello ", {6, 6}},
      {"Ctrl+BackSpace takes the spaces before the caret with the word", "one two  ", {ctrl(Key::deleteBackward)}, "one ",
       {4, 4}},
      {"Ctrl+BackSpace stops at punctuation", "notes.txt", {ctrl(Key::deleteBackward), ctrl(Key::deleteBackward)}, "notes",
       {5, 5}},
      {"Ctrl+Delete deletes the word after the caret", "hello world", {press(Key::home), ctrl(Key::deleteForward)}, " world",
       {0, 0}},
      {"Ctrl+Left and Ctrl+Shift+Right step over words", "hello world",
       {ctrl(left), ctrl(left), ctrl(right, shiftHeld)}, "hello world", {0, 5}},
      {"a character of two code units moves and goes as one", "a\U0001F600b", {press(left), press(Key::deleteBackward)},
       "ab", {1, 1}},
      {"a letter with a combining accent moves and goes as one", "e\u0301x", {press(left), press(left), press(Key::deleteForward)},
       "x", {0, 0}},
      {"Ctrl+C copies the selection and keeps the text", "hello world", {ctrl(left, shiftHeld), ctrl("c")}, "hello world",
       {11, 6}, "world"},
      {"Ctrl+C with nothing selected leaves the clipboard", "hello world", {ctrl("c")}, "hello world", {11, 11}},
      {"Ctrl+X cuts the selection", "hello world", {ctrl(left, shiftHeld), ctrl("x")}, "hello ", {6, 6}, "world"},
      {"Ctrl+V pastes at the caret", "hello world", {ctrl(left), ctrl("v")}, "hello beforeworld", {12, 12}},
      {"Ctrl+V replaces the selection", "hello world", {ctrl("a"), ctrl("v")}, "before", {6, 6}},
      {"Shift+Insert pastes", "hello world", {shift(Key::insert)}, "hello worldbefore", {17, 17}},
      {"Ctrl+Insert copies", "hello world", {ctrl("a"), ctrl(Key::insert)}, "hello world", {0, 11}, "hello world"},
      {"Shift+Delete cuts the selection", "hello world", {shift(left), shift(Key::deleteForward)}, "hello worl", {10, 10}, "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditedField f(c.start, "before");
    for (const KeyPress& key : c.keys) f.window.graph.handleKey(key);
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.selection(), c.selection);
    EXPECT_EQ(f.clipboard.held, c.clipboard);
  }
}

TEST(TextFields, PastedLineBreaksBecomeSpacesAndNoneAreLeftAtTheEnds) {
  struct Case {
    std::string clipboard;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{"42\n", "42"},
                                         {"\r\nfirst\nsecond\r\n\r\nthird\n", "first second third"},
                                         {"a\rb\u2028c", "a b c"},
                                         {"\n\n", ""}}) {
    SCOPED_TRACE(c.clipboard);
    EditedField f("", c.clipboard);
    f.window.graph.handleKey(ctrl("v"));
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.selection(), (TextSelection{int(c.text.size()), int(c.text.size())}));
  }
  EditedField huge("", std::string(LineEditor::kMaximumLength + 10, 'x'));
  huge.window.graph.handleKey(ctrl("v"));
  EXPECT_EQ(huge.text.size(), std::size_t(LineEditor::kMaximumLength));
}

// An owner that clamps what was typed into 50...95 and writes it back, as a numeric field's does.
TEST(TextFields, TextPutThereFromOutsideTakesTheCaretToItsEndAndDropsTheSelection) {
  EditedField f("55");
  f.onCommit = [&f] { f.text = std::to_string(std::clamp(std::atoi(f.text.c_str()), 50, 95)); };
  f.window.graph.handleKey(press(Key::deleteBackward));
  f.window.graph.handleKey(press(Key::deleteBackward));
  f.window.graph.handleKey(KeyPress::typed("0"));
  f.window.graph.handleKey(press(Key::returnKey));
  f.refresh();
  EXPECT_EQ(f.text, "50");
  EXPECT_EQ(f.selection(), (TextSelection{2, 2}));
  f.window.graph.handleKey(KeyPress::typed("1"));
  EXPECT_EQ(f.text, "501");

  f.window.graph.handleKey(shift(Key::home));
  f.text = "75";
  f.refresh();
  EXPECT_EQ(f.selection(), (TextSelection{2, 2}));
  f.window.graph.handleKey(press(Key::deleteBackward));
  EXPECT_EQ(f.text, "7");
}

TEST(TextFields, ClicksPlaceTheCaretAndShiftClicksDragsAndDoubleClicksSelect) {
  EditedField f("hello world");
  Window& w = f.window;
  const auto pressAt = [&w](Point p, KeyModifiers modifiers = KeyModifiers::none, int clicks = 1) {
    w.graph.handlePointer({.kind = Kind::press, .location = p, .modifiers = modifiers, .clickCount = clicks});
  };
  const auto releaseAt = [&w](Point p) { w.graph.handlePointer({.kind = Kind::release, .location = p}); };
  w.click(f.after("hello w"));
  EXPECT_EQ(f.selection(), (TextSelection{7, 7}));
  pressAt(f.after("hel"), KeyModifiers::shift);
  releaseAt(f.after("hel"));
  EXPECT_EQ(f.selection(), (TextSelection{7, 3}));
  pressAt(f.after("h"));
  w.graph.handlePointer({.kind = Kind::move, .location = f.after("hello wor")});
  releaseAt(f.after("hello wor"));
  EXPECT_EQ(f.selection(), (TextSelection{1, 9}));
  pressAt(f.after("hello wo"), KeyModifiers::none, 2);
  releaseAt(f.after("hello wo"));
  EXPECT_EQ(f.selection(), (TextSelection{6, 11}));
  w.type("there");
  EXPECT_EQ(f.text, "hello there");
}

// As on any X11 desktop, what is selected becomes the primary selection (whether by the keys or
// the mouse), and a middle click types the primary selection where it lands.
TEST(TextFields, WhatIsSelectedBecomesThePrimarySelection) {
  struct Case {
    const char* name;
    std::function<void(EditedField&)> select;
    std::string primary;
  };
  const auto drag = [](EditedField& f, const std::string& from, const std::string& to) {
    f.window.graph.handlePointer({.kind = Kind::press, .location = f.after(from)});
    f.window.graph.handlePointer({.kind = Kind::move, .location = f.after(to)});
    f.window.graph.handlePointer({.kind = Kind::release, .location = f.after(to)});
  };
  const std::vector<Case> cases{
      {"Shift and arrows", [](EditedField& f) { f.window.key(Key::leftArrow, KeyModifiers::shift); }, "d"},
      {"Ctrl+A", [](EditedField& f) { f.window.graph.handleKey(ctrl("a")); }, "hello world"},
      {"a drag", [&](EditedField& f) { drag(f, "h", "hell"); }, "ell"},
      {"a double click",
       [](EditedField& f) {
         f.window.graph.handlePointer({.kind = Kind::press, .location = f.after("hel"), .clickCount = 2});
         f.window.graph.handlePointer({.kind = Kind::release, .location = f.after("hel")});
       },
       "hello"},
      {"typing selects nothing", [](EditedField& f) { f.window.type("!"); }, "kept"},
      {"a click selects nothing", [](EditedField& f) { f.window.click(f.after("he")); }, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditedField f("hello world", "clipboard");
    f.clipboard.selected = "kept";
    c.select(f);
    EXPECT_EQ(f.clipboard.selected, c.primary);
    EXPECT_EQ(f.clipboard.held, "clipboard");
  }
}

TEST(TextFields, AMiddleClickTypesThePrimarySelectionWhereItLandsAndPressesNothingElse) {
  std::string first = "hello world", second;
  int taps = 0;
  FakeClipboard clipboard;
  clipboard.selected = "big ";
  EnvironmentValues env;
  env.set<ClipboardKey>(&clipboard);
  Window w(VStack({TextField("First", bound(first)).textFieldStyle(TextFieldStyle::plain).accessibilityIdentifier("first")
                       .frame(FixedFrame{.width = 300, .height = 40}),
                   TextField("Second", bound(second)).accessibilityIdentifier("second").frame(FixedFrame{.width = 300}),
                   Button("Tap", [&] { ++taps; }).accessibilityIdentifier("tap")}),
           std::nullopt, env);
  w.graph.focus("second");
  const Rect field = *w.graph.frameOf("first");
  const double beforeWorld =
      layoutText("hello ", resolveText(TextAttributes{}, EnvironmentValues{}).style, TextOptions{.lineLimit = 1},
                 ProposedSize::unspecified())
          .size.width;
  w.click({field.minX() + beforeWorld, field.midY()}, PointerEvent::Button::middle);
  EXPECT_EQ(first, "hello big world");
  const AccessibilityNode tree = w.graph.accessibilityTree();
  EXPECT_EQ(tree.find("First")->textSelection, (TextSelection{10, 10})) << "the caret after what was pasted";
  EXPECT_EQ(w.graph.focusedId(), "first") << "the field clicked takes the focus";
  w.click(w.centre("tap"), PointerEvent::Button::middle);
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(clipboard.held, "");
}

TEST(TextFields, TheSelectionIsDrawnBehindTheText) {
  EditedField f("hello world");
  // The middle of the space before "world": no ink of its own.
  const Point gap{(f.after("hello").x + f.after("hello ").x) / 2, f.after("hello").y};
  const auto pixel = [&f, gap] {
    QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    f.window.graph.draw(painter);
    painter.end();
    return image.pixelColor(int(gap.x), int(gap.y));
  };
  EXPECT_EQ(pixel(), QColor(Qt::white));
  f.window.graph.handleKey(ctrl("a"));
  const QColor selected = pixel();
  EXPECT_NE(selected, QColor(Qt::white));
  EXPECT_GT(selected.blue(), selected.red());  // the accent colour, lighter
}

// A short text sits where the field's alignment puts it, and a click lands on the character
// drawn there.
TEST(TextFields, ShortTextIsDrawnAndClickedWhereItsAlignmentPutsIt) {
  struct Case {
    TextAlignment alignment;
    double inkMiddle;  // in a field 300 pt wide
  };
  for (const Case& c : {Case{TextAlignment::leading, 0}, Case{TextAlignment::center, 150}, Case{TextAlignment::trailing, 300}}) {
    std::string text = "42";
    Window w(TextField("", bound(text))
                 .textFieldStyle(TextFieldStyle::plain)
                 .multilineTextAlignment(c.alignment)
                 .accessibilityIdentifier("field")
                 .frame(FixedFrame{.width = 300, .height = 40}),
             Size{300, 40});
    QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    w.graph.draw(painter);
    painter.end();
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != QColor(Qt::white)) left = std::min(left, x), right = std::max(right, x + 1);
    ASSERT_LT(left, right) << int(c.alignment);
    const double inkWidth = right - left;
    EXPECT_NEAR((left + right) / 2.0, std::clamp(c.inkMiddle, inkWidth / 2, 300 - inkWidth / 2), 3) << int(c.alignment);
    // A click at the ink's left edge puts the caret before "4", one at its right edge after "2".
    w.click(Point{left + 0.5, 20});
    EXPECT_EQ(*w.graph.accessibilityTree().find("field")->textSelection, (TextSelection{0, 0})) << int(c.alignment);
    w.click(Point{right - 0.5, 20});
    EXPECT_EQ(*w.graph.accessibilityTree().find("field")->textSelection, (TextSelection{2, 2})) << int(c.alignment);
  }
}

TEST(TextFields, EachIsFocusedByItsOwnIdentifierNotItsContainers) {
  std::string a, b, c;
  Window w(VStack({TextField("First", bound(a)).accessibilityIdentifier("first"),
                   TextField("Second", bound(b)).accessibilityIdentifier("second"), TextField("Third", bound(c))})
               .accessibilityIdentifier("form"));
  std::vector<std::string> ids;
  for (const auto& s : w.graph.focusStops()) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"first", "second", "Third"}));
  EXPECT_TRUE(w.graph.focus("second"));
  w.type("x");
  EXPECT_EQ(b, "x");
  EXPECT_EQ(a, "");
}

TEST(DragGestures, ADragStartsOnlyOnceThePressMovedItsMinimumDistance) {
  struct Case {
    std::optional<double> minimum;  // absent: the default
    double moved;
    bool starts;
  };
  for (const Case& c : {Case{std::nullopt, 9, false}, Case{std::nullopt, 10, true}, Case{3, 2.9, false}, Case{3, 3, true},
                        Case{0, 0, true}}) {
    int changes = 0, ends = 0;
    DragGesture drag{.onChanged = [&](const DragValue&) { ++changes; }, .onEnded = [&](const DragValue&) { ++ends; }};
    if (c.minimum) drag.minimumDistance = *c.minimum;
    Window w(Rectangle().frame(FixedFrame{.width = 100, .height = 100}).gesture(drag));
    w.graph.handlePointer({.kind = Kind::press, .location = {20, 20}});
    w.graph.handlePointer({.kind = Kind::move, .location = {20 + c.moved, 20}});
    w.graph.handlePointer({.kind = Kind::release, .location = {20 + c.moved, 20}});
    EXPECT_EQ(changes > 0, c.starts) << c.minimum.value_or(-1) << " " << c.moved;
    EXPECT_EQ(ends, c.starts ? 1 : 0) << c.minimum.value_or(-1) << " " << c.moved;
  }
}

// A list reordered live as a dragged row enters the others, as the stat list does.
struct Reorder : DropDelegate {
  std::vector<std::string>* order;
  std::optional<std::string>* dragging;
  std::string id;
  bool validateDrop(const DropInfo& info) override {
    return dragging->has_value() && info.hasItemsConforming({"app.vorbel.stat-row"});
  }
  void dropEntered(const DropInfo&) override {
    if (!*dragging || **dragging == id) return;
    auto from = std::find(order->begin(), order->end(), **dragging);
    auto to = std::find(order->begin(), order->end(), id);
    std::string moved = *from;
    order->erase(from);
    order->insert(order->begin() + (to - order->begin()), moved);
  }
  std::optional<DropOperation> dropUpdated(const DropInfo&) override { return DropOperation::move; }
  bool performDrop(const DropInfo&) override {
    dragging->reset();
    return true;
  }
};

TEST(DragAndDrop, ADraggedRowReordersTheListAsItEntersOthers) {
  std::vector<std::string> order{"cpu", "gpu", "mem"};
  std::optional<std::string> dragging;
  int ended = 0;
  auto screen = [&] {
    return VStack(0, {ForEach(order, [](const std::string& s) { return s; }, [&](const std::string& s) {
                        auto d = std::make_shared<Reorder>();
                        d->order = &order;
                        d->dragging = &dragging;
                        d->id = s;
                        return HStack({Rectangle()
                                           .frame(FixedFrame{.width = 20, .height = 20})
                                           .onDrag({.items = [s] { return std::vector<DragItem>{{"app.vorbel.stat-row", s}}; },
                                                    .started = [&dragging, s] { dragging = s; },
                                                    .ended = [&] { ++ended; dragging.reset(); }})
                                           .accessibilityIdentifier("handle." + s),
                                       Text(s)})
                            .frame(FixedFrame{.width = 100, .height = 30})
                            .onDrop({"app.vorbel.stat-row"}, d);
                      })});
  };
  Window w(screen());
  Point start = w.centre("handle.cpu");
  w.graph.handlePointer({.kind = Kind::press, .location = start});
  w.graph.handlePointer({.kind = Kind::move, .location = {start.x, start.y + 5}});
  EXPECT_EQ(dragging, "cpu");
  w.graph.handlePointer({.kind = Kind::move, .location = {start.x, 45}});  // into gpu's row
  EXPECT_EQ(order, (std::vector<std::string>{"gpu", "cpu", "mem"}));
  w.show(screen());
  w.graph.handlePointer({.kind = Kind::move, .location = {start.x, 75}});  // into mem's row
  EXPECT_EQ(order, (std::vector<std::string>{"gpu", "mem", "cpu"}));
  w.graph.handlePointer({.kind = Kind::release, .location = {start.x, 75}});
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(dragging);
}

TEST(DragAndDrop, DroppedTextArrivesAsynchronouslyAndForeignDropsAreRefused) {
  struct TextDrop : DropDelegate {
    std::optional<std::string> got;
    bool performDrop(const DropInfo& info) override {
      info.loadText(kPlainTextType, [this](std::optional<std::string> t) { got = t; });
      return true;
    }
  };
  auto target = std::make_shared<TextDrop>();
  ManualExecutor main;
  Window w(Rectangle().frame(FixedFrame{.width = 50, .height = 50}).onDrop({kPlainTextType}, target));
  w.graph.setMainExecutor(&main);
  EXPECT_FALSE(w.graph.drop({10, 10}, {{"image/png", "x"}}));
  EXPECT_TRUE(w.graph.drop({10, 10}, {{kPlainTextType, "cpuTemp"}}));
  EXPECT_FALSE(target->got);
  main.runUntilIdle();
  EXPECT_EQ(target->got, "cpuTemp");
}

// Records what a window would show.
struct FakeHost : ViewHost {
  std::vector<MenuItem> menu;
  Point menuAt;
  std::map<const void*, Presentation> shown;
  void showMenu(const std::vector<MenuItem>& items, Point at) override {
    menu = items;
    menuAt = at;
  }
  void present(const void* key, const Presentation& p) override { shown[key] = p; }
  void dismiss(const void* key) override { shown.erase(key); }
  void startDrag(const std::vector<DragItem>&, std::function<void()> ended) override { ended(); }
};

// Pickers take the keyboard by themselves: a pop-up picker is one stop whose menu Space or
// Return opens; a segmented one is a stop per segment, which Space picks, and the arrows pick
// the segment beside the focused one and take the focus along. A click picks without focusing.
TEST(Focus, PickersAreStopsThatSpaceReturnAndTheArrowsWork) {
  int unit = 0, size = 1;
  bool sizeEnabled = true;
  FakeHost host;
  auto screen = [&] {
    return VStack({Picker("Unit", bound(unit), {{0, "C"}, {1, "F"}, {2, "K"}}, PickerStyle::segmented),
                   Picker("Size", bound(size), {{0, "Small"}, {1, "Large"}}).disabled(!sizeEnabled)});
  };
  Window w(screen());
  w.graph.setHost(&host);
  const auto stops = [&] {
    std::vector<std::string> ids;
    for (const auto& s : w.graph.focusStops()) ids.push_back(s.id);
    return ids;
  };
  EXPECT_EQ(stops(), (std::vector<std::string>{"Unit: C", "Unit: F", "Unit: K", "Size"}));
  const auto key = [&](Key k) {
    w.key(k);
    w.show(screen());
  };
  key(Key::tab);
  key(Key::rightArrow);
  EXPECT_EQ(unit, 1);
  EXPECT_EQ(w.graph.focusedId(), "Unit: F");
  key(Key::rightArrow);
  key(Key::rightArrow);  // at the end: stays
  EXPECT_EQ(unit, 2);
  EXPECT_EQ(w.graph.focusedId(), "Unit: K");
  key(Key::leftArrow);
  EXPECT_EQ(unit, 1);
  key(Key::tab);
  key(Key::space);
  EXPECT_EQ(unit, 2) << "Space picks the focused segment";
  key(Key::tab);
  EXPECT_EQ(w.graph.focusedId(), "Size");
  key(Key::space);
  EXPECT_EQ(host.menu.size(), 2u);
  host.menu.clear();
  key(Key::returnKey);
  EXPECT_EQ(host.menu.size(), 2u);
  sizeEnabled = false;
  w.show(screen());
  EXPECT_EQ(stops().back(), "Unit: K") << "a disabled picker is no stop";

  w.graph.clearFocus();
  const Rect first = w.graph.focusStops().front().frame;
  w.click(Point{first.midX(), first.midY()});
  EXPECT_EQ(unit, 0);
  EXPECT_EQ(w.graph.focusedId(), std::nullopt);
}

TEST(Presentations, APopoverOpensWithItsBindingAndClosesWhenTheWindowDismissesIt) {
  bool open = false;
  FakeHost host;
  auto screen = [&] {
    return Button("Options", [&] { open = !open; })
        .popover(bound(open), Edge::bottom, Text("Inside"))
        .accessibilityIdentifier("options");
  };
  Window w(screen());
  w.graph.setHost(&host);
  w.click("options");
  w.show(screen());
  ASSERT_EQ(host.shown.size(), 1u);
  const Presentation& p = host.shown.begin()->second;
  EXPECT_EQ(p.kind, Presentation::Kind::popover);
  EXPECT_EQ(p.arrowEdge, Edge::bottom);
  EXPECT_EQ(p.anchor, *w.graph.frameOf("options"));
  p.dismiss();  // a click outside the popover
  EXPECT_FALSE(open);
  w.show(screen());
  EXPECT_TRUE(host.shown.empty());
}

// A panel deep in the window whose own state decides whether its button has a popover and
// whether its popover is up; nothing around it changes when it does.
struct PopoverPanel {
  std::shared_ptr<std::optional<State<bool>>> handle;
  bool operator==(const PopoverPanel& o) const { return handle == o.handle; }
  View body(BodyContext& cx) const {
    auto shown = cx.state<bool>(false);
    *handle = shown;
    View button = Button("Options", [] {}).accessibilityIdentifier("options");
    if (!*shown) return button;
    return button.popover(shown.binding(), Edge::bottom, Text("Inside"));
  }
};

// The window looks for presentations only in subtrees that hold one: a popover that comes
// with a state change deep inside a subtree that had none still shows, and goes with it.
TEST(Presentations, APopoverAppearingDeepInsideAQuietSubtreeIsShownAndTakenDown) {
  auto handle = std::make_shared<std::optional<State<bool>>>();
  FakeHost host;
  Window w(VStack({Text("Title"), HStack({Text("Left"), VStack({Text("Above"), PopoverPanel{handle}})})}));
  w.graph.setHost(&host);
  ASSERT_TRUE(*handle);
  (*handle)->set(true);
  w.graph.refresh();
  w.graph.layout(w.graph.idealSize());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown.begin()->second.anchor, *w.graph.frameOf("options"));
  (*handle)->set(false);
  w.graph.refresh();
  w.graph.layout(w.graph.idealSize());
  EXPECT_TRUE(host.shown.empty());
}

TEST(Presentations, ContextMenusAndPopUpPickersShowNativeMenus) {
  int unit = 1;
  bool hidden = false;
  FakeHost host;
  Window w(VStack({Text("Tile")
                       .contextMenu({{.title = "Move Up", .enabled = false}, MenuItem::divider(),
                                     {.title = "Hide", .action = [&] { hidden = true; }}})
                       .accessibilityIdentifier("tile"),
                   Picker("Unit", bound(unit), {{0, "C"}, {1, "F"}}).accessibilityIdentifier("unit")}));
  w.graph.setHost(&host);
  w.click(w.centre("tile"), PointerEvent::Button::secondary);
  ASSERT_EQ(host.menu.size(), 3u);
  EXPECT_FALSE(host.menu[0].enabled);
  EXPECT_TRUE(host.menu[1].separator);
  host.menu[2].action();
  EXPECT_TRUE(hidden);
  w.click("unit");
  ASSERT_EQ(host.menu.size(), 2u);
  EXPECT_TRUE(host.menu[1].checked);
  host.menu[0].action();
  EXPECT_EQ(unit, 0);
}

// The Menu key, or Shift+F10, opens the focused view's context menu at the middle of the view:
// the menu inside its stop, else the one around it, as a right click finds. Other keys, a stop
// without a menu and no focus open none.
TEST(Presentations, TheMenuKeyOpensTheFocusedViewsContextMenuAtIt) {
  const auto stop = [](const std::string& id) {
    return Rectangle().frame(FixedFrame{.width = 40, .height = 20}).accessibilityIdentifier(id);
  };
  const View screen = VStack(0, {stop("inner").contextMenu({{.title = "Inside"}}).focusable(true, "inner"),
                                 VStack(0, {stop("tile").focusable(true, "tile")}).contextMenu({{.title = "Around"}}),
                                 stop("bare").focusable(true, "bare")});
  struct Case {
    std::string focused;  // empty: none
    Key key;
    KeyModifiers modifiers;
    std::string menu;  // the title of the menu shown; empty: none
  };
  const Case cases[] = {
      {"inner", Key::menu, KeyModifiers::none, "Inside"},  {"tile", Key::menu, KeyModifiers::none, "Around"},
      {"tile", Key::f10, KeyModifiers::shift, "Around"},   {"tile", Key::f10, KeyModifiers::none, ""},
      {"tile", Key::menu, KeyModifiers::command, ""},      {"bare", Key::menu, KeyModifiers::none, ""},
      {"", Key::menu, KeyModifiers::none, ""},
  };
  for (const Case& c : cases) {
    FakeHost host;
    Window w(screen);
    w.graph.setHost(&host);
    if (!c.focused.empty()) {
      ASSERT_TRUE(w.graph.focus(c.focused));
    }
    const bool taken = w.graph.handleKey({c.key, {}, c.modifiers});
    EXPECT_EQ(taken, !c.menu.empty()) << c.focused << " " << int(c.key);
    EXPECT_EQ(host.menu.empty() ? "" : host.menu[0].title, c.menu) << c.focused << " " << int(c.key);
    if (!c.menu.empty()) {
      EXPECT_EQ(host.menuAt, w.centre(c.focused)) << c.focused;
    }
  }
}

TEST(Shortcuts, CommandKeysPressTheirButtonAnywhereInTheWindow) {
  int saved = 0, cancelled = 0;
  Window w(VStack({Button("Save", [&] { ++saved; }).keyboardShortcut({Key::character, "s"}),
                   Button("Cancel", [&] { ++cancelled; }).keyboardShortcut(KeyboardShortcut::cancelAction())}));
  w.graph.handleKey({Key::character, "S", KeyModifiers::command});
  w.graph.handleKey({Key::character, "s", KeyModifiers::none});  // no Command: not the shortcut
  w.key(Key::escape);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(cancelled, 1);
}

TEST(Scrolling, ALongListLaysOutOnlyWhatIsVisibleAndScrollsToAnId) {
  std::optional<ScrollViewProxy> proxy;
  Point offset;
  View list = ScrollViewReader([&](ScrollViewProxy p) {
    proxy = p;
    return ScrollView(LazyVStack(HorizontalAlignment::leading, 0,
                                 {ForEach(0, 1000, [](int i) {
                                   return Text("Row " + std::to_string(i)).frame(FixedFrame{.height = 20});
                                 })}),
                      {.onOffsetChange = [&](Point o) { offset = o; }});
  });
  Window w(list, Size{200, 100});
  EXPECT_LT(w.graph.nodeCount(), 80u);  // a handful of rows, not a thousand
  EXPECT_NE(w.graph.accessibilityTree().find("Row 0"), nullptr);
  EXPECT_EQ(w.graph.accessibilityTree().find("Row 500"), nullptr);

  proxy->scrollTo(500, UnitPoint::center());
  ASSERT_TRUE(w.graph.needsLayout());
  w.graph.layout({200, 100});
  EXPECT_DOUBLE_EQ(offset.y, 500 * 20 + 10 - 50);  // the row's middle at the middle of the view
  const AccessibilityNode tree = w.graph.accessibilityTree();
  const AccessibilityNode* row = tree.find("Row 500");
  ASSERT_NE(row, nullptr);
  EXPECT_DOUBLE_EQ(row->frame.midY(), 50);

  // Without an anchor, the least scroll that shows the row whole.
  proxy->scrollTo(503);
  w.graph.layout({200, 100});
  EXPECT_DOUBLE_EQ(offset.y, 504 * 20 - 100);
  // The wheel moves the content and stops at the end.
  w.graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, 1e9}});
  w.graph.layout({200, 100});
  EXPECT_DOUBLE_EQ(offset.y, 1000 * 20 - 100);
  EXPECT_NE(w.graph.accessibilityTree().find("Row 999"), nullptr);
}

// A window repaints its changed areas band by band: the indicator is filled in the bands it
// meets, and a band away from it records no more than the same band with no indicator.
TEST(Scrolling, TheIndicatorIsDrawnOnlyInTheBandsItMeets) {
  const auto recorded = [](bool showsIndicators, const Rect& band) {
    ViewGraph graph;
    graph.update(ScrollView(View(Color::sRGB(0.2, 0.4, 0.6)).frame(FixedFrame{.width = 100, .height = 400}),
                            {.showsIndicators = showsIndicators}));
    graph.layout({100, 100});
    QPicture picture;
    QPainter painter(&picture);
    graph.draw(painter, band);
    painter.end();
    return picture.size();
  };
  const Rect besideIt{{0, 60}, {80, 30}}, onIt{{80, 0}, {20, 30}};
  EXPECT_EQ(recorded(true, besideIt), recorded(false, besideIt));
  EXPECT_GT(recorded(true, onIt), recorded(false, onIt));
}

// Content grows above a view scrolled to its middle: a held scroll keeps the view there until
// the wheel takes over; a plain one keeps the offset.
TEST(Scrolling, AHeldScrollKeepsItsViewInPlaceUntilTheWheelMoves) {
  struct Case {
    bool holds;
    double afterGrowth, afterWheelAndGrowth;  // the view's middle
  };
  for (const Case& c : {Case{false, 350, 620}, Case{true, 50, 320}}) {
    std::optional<ScrollViewProxy> proxy;
    const auto page = [&proxy](double above) {
      return ScrollViewReader([&proxy, above](ScrollViewProxy p) {
        proxy = p;
        return ScrollView(VStack(HorizontalAlignment::leading, 0,
                                 {Rectangle().frame(FixedFrame{.height = above}),
                                  Rectangle().frame(FixedFrame{.height = 20}).id(ViewId("target")).accessibilityIdentifier("target"),
                                  Rectangle().frame(FixedFrame{.height = 1000})}));
      });
    };
    const Size size{200, 100};
    Window w(page(100), size);
    if (c.holds)
      proxy->scrollToAndHold(ViewId("target"), UnitPoint::center());
    else
      proxy->scrollTo(ViewId("target"), UnitPoint::center());
    w.graph.layout(size);
    EXPECT_DOUBLE_EQ(w.graph.frameOf("target")->midY(), 50) << c.holds;
    w.show(page(400), size);
    EXPECT_DOUBLE_EQ(w.graph.frameOf("target")->midY(), c.afterGrowth) << c.holds;
    w.graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, 30}});
    w.show(page(700), size);
    EXPECT_DOUBLE_EQ(w.graph.frameOf("target")->midY(), c.afterWheelAndGrowth) << c.holds;
  }
}

// A held scroll lets go as soon as the user acts inside the scroll view: content that grows
// above its view afterwards (a list the user opened) moves the view along, as a plain scroll's.
TEST(Scrolling, AHeldScrollLetsGoWhenTheUserActsInside) {
  struct Case {
    const char* act;
    bool focusedBefore;  // the target has the keys before the scroll
    std::function<void(Window&)> take;
  };
  const std::vector<Case> cases{
      {"a press on a blank part", false, [](Window& w) { w.click(Point{190, 90}); }},
      {"focus landing inside", false, [](Window& w) { w.graph.focus("target"); }},
      {"a key to a view inside", true, [](Window& w) { w.key(Key::space); }},
  };
  for (const Case& c : cases) {
    std::optional<ScrollViewProxy> proxy;
    const auto page = [&proxy](double above) {
      return ScrollViewReader([&proxy, above](ScrollViewProxy p) {
        proxy = p;
        return ScrollView(VStack(HorizontalAlignment::leading, 0,
                                 {Rectangle().frame(FixedFrame{.width = 10, .height = above}),
                                  Rectangle()
                                      .frame(FixedFrame{.width = 10, .height = 20})
                                      .focusable(true, "target")
                                      .id(ViewId("target"))
                                      .accessibilityIdentifier("target"),
                                  Rectangle().frame(FixedFrame{.width = 10, .height = 1000})}));
      });
    };
    const Size size{200, 100};
    Window w(page(100), size);
    if (c.focusedBefore) {
      ASSERT_TRUE(w.graph.focus("target"));
    }
    proxy->scrollToAndHold(ViewId("target"), UnitPoint::center());
    w.graph.layout(size);
    ASSERT_DOUBLE_EQ(w.graph.frameOf("target")->midY(), 50) << c.act;
    c.take(w);
    w.show(page(400), size);
    EXPECT_DOUBLE_EQ(w.graph.frameOf("target")->midY(), 350) << c.act;
  }
}

// A long list of rows whose heights vary (20 to 74 pt), far from the 20 pt a list first guesses.
constexpr int kRows = 1000;
double rowHeight(int i) { return 20 + (i * 7 % 11) * 5.4; }
View unevenList(std::optional<ScrollViewProxy>* proxy, Point* offset, double spacing = 0, double padding = 0) {
  return ScrollViewReader([=](ScrollViewProxy p) {
    *proxy = p;
    return ScrollView(LazyVStack(HorizontalAlignment::leading, spacing,
                                 {ForEach(0, kRows, [](int i) {
                                   return Rectangle().frame(FlexibleFrame{.maxWidth = kInfinity}).frame(FixedFrame{.height = rowHeight(i)})
                                       .accessibilityIdentifier("row" + std::to_string(i));
                                 })})
                          .padding(padding),
                      {.onOffsetChange = [=](Point o) { *offset = o; }});
  });
}

// Positions checked exactly: frames are not snapped to pixels here.
EnvironmentValues unsnapped() {
  EnvironmentValues env;
  env.displayScale = 0;
  return env;
}

// The rows laid out in the viewport, top to bottom, by index.
std::vector<std::pair<int, Rect>> rowsShown(const ViewGraph& g) {
  std::vector<std::pair<int, Rect>> out;
  for (int i = 0; i < kRows; ++i)
    if (auto f = g.frameOf("row" + std::to_string(i))) out.push_back({i, *f});
  return out;
}

// Consecutive rows, each at its measured height, from above the top to below the bottom.
void expectViewportFilled(const ViewGraph& g, double height, const std::string& when) {
  auto rows = rowsShown(g);
  ASSERT_FALSE(rows.empty()) << when;
  EXPECT_LE(rows.front().second.minY(), 0) << when;
  EXPECT_GE(rows.back().second.maxY(), height - 1e-6) << when;
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_NEAR(rows[k].second.height(), rowHeight(rows[k].first), 1e-9) << when;
    if (k == 0) continue;
    EXPECT_EQ(rows[k].first, rows[k - 1].first + 1) << when;
    EXPECT_NEAR(rows[k].second.minY(), rows[k - 1].second.maxY(), 1e-9) << when;
  }
}

TEST(Scrolling, RowsOfUnevenHeightsFillTheViewWhereverTheWheelTakesIt) {
  std::optional<ScrollViewProxy> proxy;
  Point offset;
  const Size size{200, 100};
  Window w(unevenList(&proxy, &offset), size, unsnapped());
  expectViewportFilled(w.graph, size.height, "at the top");
  for (double step : {100.0, 3000.0, 20.0, -1200.0, 1e9, -40.0}) {
    auto before = rowsShown(w.graph);
    w.graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, step}});
    w.graph.layout(size);
    std::string when = "after " + std::to_string(step) + " from row " + std::to_string(before.front().first);
    expectViewportFilled(w.graph, size.height, when);
    if (step == 1e9) continue;  // stopped at the end
    // What stays in view moved by exactly the wheel's step.
    for (const auto& [row, frame] : before)
      if (auto now = w.graph.frameOf("row" + std::to_string(row))) {
        EXPECT_NEAR(now->minY(), frame.minY() - step, 1e-9) << when << ": row " << row;
      }
  }
  // At the end the last row ends at the bottom.
  w.graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, 1e9}});
  w.graph.layout(size);
  ASSERT_TRUE(w.graph.frameOf("row999").has_value());
  EXPECT_NEAR(w.graph.frameOf("row999")->maxY(), size.height, 1e-9);
}

TEST(Scrolling, ScrollingToARowOfUnknownHeightLandsItAtItsAnchor) {
  const Size size{200, 100};
  struct Case {
    int row;
    std::optional<UnitPoint> anchor;
  };
  for (const Case& c : {Case{700, UnitPoint::top()}, Case{700, UnitPoint::center()}, Case{700, UnitPoint::bottom()},
                        Case{350, std::nullopt}, Case{3, UnitPoint::top()}}) {
    std::optional<ScrollViewProxy> proxy;
    Point offset;
    Window w(unevenList(&proxy, &offset, 4), size, unsnapped());
    proxy->scrollTo(c.row, c.anchor);
    w.graph.layout(size);
    auto f = w.graph.frameOf("row" + std::to_string(c.row));
    ASSERT_TRUE(f.has_value()) << c.row;
    double a = c.anchor ? c.anchor->y : 1;  // without an anchor: the least scroll, so it ends at the bottom
    EXPECT_NEAR(f->minY() + a * f->height(), a * size.height, 1e-9) << c.row << " " << a;
    // Once there, the wheel moves on from it.
    w.graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, 30}});
    w.graph.layout(size);
    EXPECT_NEAR(w.graph.frameOf("row" + std::to_string(c.row))->minY(), f->minY() - 30, 1e-9) << c.row;
  }
}

// A row that moves out of view in the same change that asks to scroll to it is shown where it
// lands, not where it was; a reader inside a scroll view's row reaches that scroll view.
TEST(Scrolling, ScrollingToARowThatJustMovedShowsItWhereItLands) {
  for (const bool readerInRow : {false, true}) {
    std::optional<ScrollViewProxy> proxy;
    const auto list = [&](int moverAt) {
      ViewList rows;
      for (int i = 0; i < 10; ++i) {
        View row = Rectangle().frame(FixedFrame{.height = 40});
        if (i == moverAt) {
          row = row.accessibilityIdentifier("mover");
          if (readerInRow) row = ScrollViewReader([&proxy, row](ScrollViewProxy p) { proxy = p; return row; });
        }
        rows.push_back(row.id(i == moverAt ? ViewId("mover") : ViewId(i)));
      }
      View scroll = ScrollView(VStack(HorizontalAlignment::leading, 0, std::move(rows)));
      return readerInRow ? scroll : ScrollViewReader([&proxy, scroll](ScrollViewProxy p) { proxy = p; return scroll; });
    };
    const Size size{200, 100};
    Window w(list(0), size, unsnapped());
    ASSERT_TRUE(proxy);
    proxy->scrollTo(ViewId("mover"));
    w.show(list(5), size);
    const std::optional<Rect> shown = w.graph.frameOf("mover");
    ASSERT_TRUE(shown) << readerInRow;
    EXPECT_DOUBLE_EQ(shown->maxY(), size.height) << "the least scroll that shows it; reader in its row: " << readerInRow;
  }
}

TEST(Scrolling, TheWheelScrollsAnywhereInsideTheScrollView) {
  std::optional<ScrollViewProxy> proxy;
  Point offset;
  const Size size{200, 100};
  // Rows 10 pt apart inside 20 pt of padding: nothing is drawn in the gaps or the padding.
  Window w(unevenList(&proxy, &offset, 10, 20), size, unsnapped());
  for (Point at : {Point{5, 50}, Point{100, 10}, Point{195, 95}}) {
    double before = offset.y;
    EXPECT_TRUE(w.graph.handlePointer({.kind = Kind::scroll, .location = at, .scrollDelta = {0, 7}})) << at.x << "," << at.y;
    w.graph.layout(size);
    EXPECT_DOUBLE_EQ(offset.y, before + 7) << at.x << "," << at.y;
  }
  // Outside the scroll view the wheel does nothing.
  EXPECT_FALSE(w.graph.handlePointer({.kind = Kind::scroll, .location = {100, 150}, .scrollDelta = {0, 7}}));
}

TEST(Scrolling, AnOwnersPositionFollowsTheWheelScrollsAndOutlivesTheGraph) {
  auto position = std::make_shared<ScrollPosition>();
  const Size size{200, 100};
  auto list = [&] {
    return ScrollView(VStack(0, {ForEach(0, 50, [](int i) { 
                        return Text(std::to_string(i)).frame(FixedFrame{.height = 20}).accessibilityIdentifier("row" + std::to_string(i));
                      })}),
                      {.position = position});
  };
  EXPECT_FALSE(position->isShown());
  auto w = std::make_unique<Window>(list(), size, unsnapped());
  EXPECT_TRUE(position->isShown());
  EXPECT_DOUBLE_EQ(position->scrollableLength(), 50 * 20 - 100);
  EXPECT_DOUBLE_EQ(position->offset(), 0);

  w->graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, 30}});
  w->graph.layout(size);
  EXPECT_DOUBLE_EQ(position->offset(), 30) << "the wheel's scroll is seen";

  // A scroll asked for counts at once, within the content, and moves the view at the next layout.
  position->scrollTo(1e6);
  EXPECT_DOUBLE_EQ(position->offset(), 900);
  ASSERT_TRUE(w->graph.needsLayout());
  position->scrollTo(120);
  w->graph.layout(size);
  EXPECT_DOUBLE_EQ(position->offset(), 120);
  EXPECT_DOUBLE_EQ(w->graph.frameOf("row6")->minY(), 0) << "row 6 at the top";
  position->scrollTo(-5);
  w->graph.layout(size);
  EXPECT_DOUBLE_EQ(position->offset(), 0);
  position->scrollTo(120);
  w->graph.layout(size);

  // The content made again in a new graph starts where it was.
  w.reset();
  EXPECT_FALSE(position->isShown());
  Window again(list(), size, unsnapped());
  EXPECT_DOUBLE_EQ(position->offset(), 120);
  EXPECT_DOUBLE_EQ(again.graph.frameOf("row6")->minY(), 0);
}

// A lazy list lays out only the rows in view and estimates the rest; made again with the same
// position, it takes the heights its last graph measured, so the row the user left at the top is
// at the top again, however far down, and not the row the estimate would put there.
TEST(Scrolling, ALazyListMadeAgainWithItsPositionShowsTheRowsItShowed) {
  auto position = std::make_shared<ScrollPosition>();
  const Size size{200, 100};
  auto list = [&] {
    return ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {ForEach(0, 50, [](int i) {
                        return Text(std::to_string(i))
                            .frame(FixedFrame{.height = 40.0 + 30 * (i % 3)})
                            .accessibilityIdentifier("row" + std::to_string(i));
                      })}),
                      {.position = position});
  };
  auto w = std::make_unique<Window>(list(), size, unsnapped());
  for (int step = 0; step < 40; ++step) {  // the wheel down to the rows in the thirties, measuring the rows above
    w->graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, 60}});
    w->graph.layout(size);
  }
  ASSERT_TRUE(w->graph.frameOf("row34"));
  const double left = position->offset(), rowTop = w->graph.frameOf("row34")->minY();

  w.reset();
  Window again(list(), size, unsnapped());
  EXPECT_DOUBLE_EQ(position->offset(), left);
  ASSERT_TRUE(again.graph.frameOf("row34"));
  EXPECT_DOUBLE_EQ(again.graph.frameOf("row34")->minY(), rowTop);
}

// A list capped at 100 pt inside a page that scrolls too, so that nothing offers the list a
// height: it stays in its 100 pt, under the button above it and over the one below, and only
// its rows in view take clicks.
TEST(Scrolling, AListCappedByAFrameStaysInsideItWhereNoHeightIsOffered) {
  std::vector<std::string> taps;
  const auto button = [&taps](std::string name) {
    return Button(Text(name).frame(FixedFrame{.width = 100, .height = 20}), [&taps, name] { taps.push_back(name); })
        .buttonStyle(ButtonStyle::plain)
        .accessibilityIdentifier(name);
  };
  View list = ScrollView(VStack(0, {ForEach(0, 20, [&](int i) { return button("row " + std::to_string(i)); })}))
                  .frame(FlexibleFrame{.maxHeight = 100})
                  .accessibilityIdentifier("list");
  Window w(ScrollView(VStack(0, {button("above"), list, button("below")})).frame(FixedFrame{.width = 200, .height = 300}),
           Size{200, 300}, unsnapped());
  const Rect shown = *w.graph.frameOf("list");
  EXPECT_DOUBLE_EQ(shown.height(), 100);
  EXPECT_DOUBLE_EQ(w.graph.frameOf("above")->maxY(), shown.minY());
  EXPECT_DOUBLE_EQ(w.graph.frameOf("row 0")->minY(), shown.minY());
  EXPECT_DOUBLE_EQ(w.graph.frameOf("below")->minY(), shown.maxY());
  w.click("above");
  w.click("below");
  w.click(Point{50, shown.minY() + 50});
  EXPECT_EQ(taps, (std::vector<std::string>{"above", "below", "row 2"}));
}

// Fifty rows of 20 pt in a scroll view 100 pt tall, a focus stop and a text field among them,
// and a stop below the list.
struct KeyScrolledList {
  static constexpr Size size{200, 120};
  Point offset;
  std::string typed;
  Window window{VStack(0, {ScrollView(VStack(0, {Text("Top").focusable(true, "top").frame(FixedFrame{.height = 20}),
                                                 TextField("Field", bound(typed)).accessibilityIdentifier("field").frame(FixedFrame{.height = 20}),
                                                 ForEach(0, 48, [](int i) { return Text(std::to_string(i)).frame(FixedFrame{.height = 20}); })}),
                                       {.onOffsetChange = [this](Point o) { offset = o; }})
                                .frame(FixedFrame{.width = 200, .height = 100}),
                            Text("Below").focusable(true, "below").frame(FixedFrame{.height = 20})}),
                 size, unsnapped()};
  // Presses the key and answers whether it was taken, and where the list is then.
  std::pair<bool, double> press(Key key, KeyModifiers modifiers = KeyModifiers::none) {
    const bool taken = window.graph.handleKey({key, {}, modifiers});
    window.graph.layout(size);
    return {taken, offset.y};
  }
};

// The keys a focused view leaves scroll the list around it, or the window's list when nothing
// is focused or the focus is outside it: a line, a page keeping a line in view, or to either
// end; nothing moves past an end, and a key that cannot move it is left to the window.
TEST(Scrolling, ArrowPageAndHomeEndKeysScrollTheListAroundTheFocus) {
  struct Step {
    Key key;
    KeyModifiers modifiers;
    bool taken;
    double offset;
  };
  const Step steps[] = {
      {Key::downArrow, KeyModifiers::none, true, 40},   {Key::downArrow, KeyModifiers::none, true, 80},
      {Key::upArrow, KeyModifiers::none, true, 40},     {Key::pageDown, KeyModifiers::none, true, 100},
      {Key::end, KeyModifiers::none, true, 900},        {Key::downArrow, KeyModifiers::none, false, 900},
      {Key::pageUp, KeyModifiers::none, true, 840},     {Key::downArrow, KeyModifiers::shift, false, 840},
      {Key::home, KeyModifiers::none, true, 0},         {Key::upArrow, KeyModifiers::none, false, 0},
  };
  for (std::string focused : {"", "top", "below"}) {
    KeyScrolledList list;
    if (!focused.empty()) {
      ASSERT_TRUE(list.window.graph.focus(focused));
    }
    for (const Step& s : steps) {
      const auto [taken, offset] = list.press(s.key, s.modifiers);
      EXPECT_EQ(taken, s.taken) << "focused " << focused << ": " << int(s.key) << " to " << s.offset;
      EXPECT_DOUBLE_EQ(offset, s.offset) << "focused " << focused << ": " << int(s.key);
    }
  }
}

// A focused text field keeps Up and Down (and its Home and End move its caret); Page Down,
// which it leaves, scrolls the list.
TEST(Scrolling, AFocusedTextFieldKeepsItsArrows) {
  KeyScrolledList list;
  ASSERT_TRUE(list.window.graph.focus("field"));
  for (Key key : {Key::downArrow, Key::upArrow, Key::end, Key::home}) EXPECT_EQ(list.press(key).second, 0) << int(key);
  EXPECT_EQ(list.press(Key::pageDown), std::make_pair(true, 60.0));
}

// Around the focus the inner list scrolls first, and the outer one once the inner is at its end.
TEST(Scrolling, KeysScrollTheInnermostListAroundTheFocusThatCanMove) {
  Point outer, inner;
  View innerList = ScrollView(VStack(0, {Text("Inside").focusable(true, "inside").frame(FixedFrame{.height = 20}),
                                         ForEach(0, 4, [](int i) { return Text(std::to_string(i)).frame(FixedFrame{.height = 20}); })}),
                              {.onOffsetChange = [&](Point o) { inner = o; }})
                       .frame(FixedFrame{.height = 60});
  Window w(ScrollView(VStack(0, {innerList, View(Color::white()).frame(FixedFrame{.height = 300})}),
                      {.onOffsetChange = [&](Point o) { outer = o; }})
               .frame(FixedFrame{.width = 200, .height = 100}),
           Size{200, 100}, unsnapped());
  ASSERT_TRUE(w.graph.focus("inside"));
  w.key(Key::downArrow);
  w.graph.layout({200, 100});
  EXPECT_EQ(inner.y, 40);
  EXPECT_EQ(outer.y, 0);
  w.key(Key::end);
  w.graph.layout({200, 100});
  EXPECT_EQ(inner.y, 40) << "at its end already";
  EXPECT_EQ(outer.y, 260);
}

// Focus moved by Tab, Shift-Tab, a request or a binding scrolls its view into sight whole, by as
// little as that takes; a click that focuses a half-shown field leaves the list where it is.
TEST(Scrolling, TheKeyboardsFocusScrollsIntoSightAndAClicksDoesNot) {
  constexpr Size size{200, 100};
  Point offset;
  std::string typed;
  bool lastFocused = false;
  // A field in a row 24 pt tall above ten stops 30 pt tall, 10 pt apart, in a list 100 pt tall.
  const auto screen = [&] {
    return ScrollView(VStack(10, {TextField("Field", bound(typed)).accessibilityIdentifier("field").frame(FixedFrame{.height = 24}),
                                  ForEach(0, 10,
                                          [&](int i) {
                                            View stop = Text("Stop").frame(FixedFrame{.width = 100, .height = 30}).focusable(true, "s" + std::to_string(i));
                                            return i == 9 ? stop.focused(bound(lastFocused)) : stop;
                                          })}),
                      {.onOffsetChange = [&](Point o) { offset = o; }})
        .frame(FixedFrame{.width = size.width, .height = size.height});
  };
  Window w(screen(), size, unsnapped());
  const auto focusedShownWhole = [&] {
    w.graph.layout(size);
    for (const FocusStop& stop : w.graph.focusStops())
      if (stop.id == w.graph.focusedId()) return stop.frame.minY() >= 0 && stop.frame.maxY() <= size.height;
    return false;
  };
  for (int i = 0; i < 12; ++i) {  // every stop, and around to the field again
    w.key(Key::tab);
    EXPECT_TRUE(focusedShownWhole()) << "Tab " << i + 1 << " to " << w.graph.focusedId().value_or("none");
  }
  EXPECT_EQ(offset.y, 0);
  w.key(Key::tab, KeyModifiers::shift);
  EXPECT_TRUE(focusedShownWhole()) << "Shift-Tab around to the last stop";
  ASSERT_TRUE(w.graph.focus("s4"));
  EXPECT_TRUE(focusedShownWhole()) << "a request";
  EXPECT_EQ(offset.y, 34 + 4 * 40 - 8) << "by as little as shows it, with room for its ring above";
  w.key(Key::home);
  lastFocused = true;
  w.show(screen(), size);
  EXPECT_EQ(w.graph.focusedId(), "s9");
  EXPECT_TRUE(focusedShownWhole()) << "a binding";

  w.graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, -1000}});
  w.graph.handlePointer({.kind = Kind::scroll, .location = {50, 50}, .scrollDelta = {0, 10}});
  w.graph.layout(size);
  w.click(Point{50, 5});
  w.graph.layout(size);
  EXPECT_EQ(w.graph.focusedId(), "field");
  EXPECT_EQ(offset.y, 10);
}

struct Counter {
  std::shared_ptr<std::optional<State<int>>> handle;
  bool operator==(const Counter& o) const { return handle == o.handle; }
  View body(BodyContext& cx) const {
    auto s = cx.state<int>(0);
    *handle = s;
    return Text(std::to_string(*s)).frame(FixedFrame{.width = 40, .height = 20});
  }
};

// A drop target draws nothing: rebuilt with another delegate it is not drawn again, and the
// newest delegate takes the drops.
TEST(Redraw, ADropTargetRebuiltWithAnotherDelegateIsNotDrawnAgainAndTakesTheDrops) {
  struct Target : DropDelegate {
    explicit Target(int n) : n(n) {}
    int n;
    int* got = nullptr;
    bool performDrop(const DropInfo&) override { return *got = n, true; }
    bool sameAs(const DropDelegate& other) const override {
      const auto* t = dynamic_cast<const Target*>(&other);
      return t && t->n == n;
    }
  };
  int got = 0;
  auto screen = [&](int n) {
    auto target = std::make_shared<Target>(n);
    target->got = &got;
    return Rectangle().frame(FixedFrame{.width = 50, .height = 50}).onDrop({kPlainTextType}, target);
  };
  ManualExecutor main;
  Window w(screen(1));
  w.graph.setMainExecutor(&main);
  w.graph.takeDamage();
  w.show(screen(1));
  EXPECT_FALSE(w.graph.takeDamage());
  w.show(screen(2));
  EXPECT_FALSE(w.graph.takeDamage());
  EXPECT_TRUE(w.graph.drop({10, 10}, {{kPlainTextType, "x"}}));
  EXPECT_EQ(got, 2);
}

bool inside(const Rect& inner, const Rect& outer) { return outer.unionWith(inner) == outer; }

// Containers and modifiers that only place, frame or layer what changed leave the redrawing to
// it: a new count redraws the count, not the stack, the frame, the padding or the background
// around it.
TEST(Redraw, OnlyTheChangedViewIsDamaged) {
  auto handle = std::make_shared<std::optional<State<int>>>();
  ViewGraph g;
  g.update(VStack(0, {Text("Title").frame(FixedFrame{.width = 40, .height = 20}), Counter{handle}}));
  g.layout({40, 40});
  g.takeDamage();
  EXPECT_FALSE(g.takeDamage());  // nothing changed: nothing to redraw
  (*handle)->set(7);
  EXPECT_TRUE(g.refresh());
  g.layout({40, 40});
  std::optional<Rect> damage = g.takeDamage();
  ASSERT_TRUE(damage);
  EXPECT_TRUE(inside(*damage, {{0, 20}, {40, 20}})) << damage->minY() << " " << damage->height();

  // Two changes far apart are two areas, not everything between them.
  auto top = std::make_shared<std::optional<State<int>>>(), bottom = std::make_shared<std::optional<State<int>>>();
  ViewGraph h;
  h.update(VStack(0, {Counter{top}, View(Color::clear()).frame(FixedFrame{.height = 200}), Counter{bottom}}));
  h.layout({40, 240});
  h.takeDamagedAreas();
  (*top)->set(1);
  (*bottom)->set(2);
  h.refresh();
  h.layout({40, 240});
  std::vector<Rect> areas = h.takeDamagedAreas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_TRUE(inside(areas[0], {{0, 0}, {40, 20}}));
  EXPECT_TRUE(inside(areas[1], {{0, 220}, {40, 20}}));
  EXPECT_TRUE(h.takeDamagedAreas().empty());
}

// The same new text inside each wrapper: the wrappers that only place or layer it redraw the
// text's own area; one whose own look changes with it redraws all it covers.
TEST(Redraw, AWrapperRedrawsItsWholeAreaOnlyWhenItsOwnLookChanges) {
  struct Case {
    const char* name;
    std::function<View(int)> make;
    bool whole;
  };
  auto number = [](int n) { return Text(std::to_string(n)); };
  std::vector<Case> cases = {
      {"padding and frame", [&](int n) { return number(n).padding(10).frame(FixedFrame{.width = 100, .height = 100}); }, false},
      {"background", [&](int n) { return number(n).frame(FixedFrame{.width = 100, .height = 100}).background(Color::gray(0.5)); }, false},
      {"stacks", [&](int n) { return ZStack(ViewList{View(Color::gray(0.2)), VStack(ViewList{Spacer(), number(n)})}); }, false},
      {"the same opacity", [&](int n) { return number(n).frame(FixedFrame{.width = 100, .height = 100}).opacity(0.5); }, false},
      {"another opacity", [&](int n) { return number(n).frame(FixedFrame{.width = 100, .height = 100}).opacity(n == 1 ? 0.5 : 0.6); }, true},
      {"another clip", [&](int n) { return number(n).frame(FixedFrame{.width = 100, .height = 100}).clipShape(RoundedRectangle(n)); }, true},
      {"a button with a new action", [&](int n) { return Button(number(n).frame(FixedFrame{.width = 100, .height = 100}), [] {}); }, false},
      {"the same choice of views that fit", [&](int n) { return ViewThatFits({number(n).frame(FixedFrame{.width = 100, .height = 100})}); }, false},
      {"another choice of views that fit",
       [&](int n) {
         View wide = View(Color::gray(0.5)).frame(FixedFrame{.width = n == 1 ? 50.0 : 150.0, .height = 100});
         return ViewThatFits(FitAxes::horizontal, {wide, number(n).frame(FixedFrame{.width = 100, .height = 100})});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewGraph g;
    g.update(c.make(1));
    g.layout({100, 100});
    g.takeDamage();
    g.update(c.make(2));
    g.layout({100, 100});
    std::optional<Rect> damage = g.takeDamage();
    ASSERT_TRUE(damage);
    if (c.whole)
      EXPECT_TRUE(inside(Rect{{0, 0}, {100, 100}}, *damage));
    else
      EXPECT_LT(damage->width() * damage->height(), 40 * 40);
  }
}

}  // namespace
}  // namespace vorbel

namespace vorbel {
namespace {

// With Shift held, a letter key types its capital; the shortcut names the lower case. In a
// Turkish process locale the C library's tolower leaves "I" as it is.
TEST(KeyboardShortcuts, ShiftedLettersMatchInATurkishLocale) {
  const testing::ScopedProcessLocale turkish("tr_TR.UTF-8");
  VORBEL_REQUIRE_PROCESS_LOCALE(turkish);
  const KeyModifiers commandShift = KeyModifiers::command | KeyModifiers::shift;
  const std::pair<const char*, const char*> letters[] = {{"i", "I"}, {"a", "A"}};
  for (const auto& [letter, typed] : letters) {
    const KeyboardShortcut shortcut{Key::character, letter, commandShift};
    EXPECT_TRUE(shortcut.matches(KeyPress{Key::character, typed, commandShift})) << typed;
  }
}

TEST(ShapeHitTesting, ABorderOverAButtonTakesClicksOnlyOnItsLine) {
  int presses = 0;
  ViewGraph graph;
  graph.update(Button(View(Color::gray(0.5)).frame(FixedFrame{.width = 100, .height = 40}), [&] { ++presses; })
                   .buttonStyle(ButtonStyle::plain)
                   .overlay(RoundedRectangle(8).strokeBorder(ShapeStyle(Color::white()), 0.5)));
  graph.layout({100, 40});
  for (auto kind : {PointerEvent::Kind::press, PointerEvent::Kind::release}) {
    graph.handlePointer({.kind = kind, .location = {50, 20}});
  }
  EXPECT_EQ(presses, 1) << "the middle belongs to the button beneath the border";
}

}  // namespace
}  // namespace vorbel
