#pragma once
// Views are immutable, type-erased values. A view is built by a function or by a value type
// with a body; modifiers return new views. The view graph (ViewGraph) turns them into a tree
// of nodes with identity, state, layout and drawing.
//
//   struct Badge {
//     std::string word;
//     bool operator==(const Badge&) const = default;   // equal values skip re-evaluation
//     View body(BodyContext& cx) const {
//       auto scheme = cx.environment().colorScheme;
//       return Text(word).font(Font::system(12, FontWeight::medium)).padding(Edge::horizontal, 8);
//     }
//   };
//   View v = HStack(VerticalAlignment::center, 8, {Badge{"Hot"}, Spacer()});
#include "Platform/Base/Clock.h"
#include "Platform/ViewKit/Accessibility.h"
#include "Platform/ViewKit/Alignment.h"
#include "Platform/ViewKit/Animation/Animation.h"
#include "Platform/ViewKit/Animation/ViewTransition.h"
#include "Platform/ViewKit/Environment.h"
#include "Platform/ViewKit/Geometry.h"
#include "Platform/ViewKit/ViewId.h"

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <typeinfo>
#include <vector>

namespace vorbel {

class MainExecutor;
class ViewNode;
class BodyContext;
class Shape;
class View;
template <class T>
class Binding;
// Interaction types (Interaction.h).
enum class Key;
enum class KeyPressResult;
enum class KeyModifiers : unsigned;
struct KeyPress;
struct KeyboardShortcut;
struct DragGesture;
struct MenuItem;
struct DragSource;
class DropDelegate;
struct DialogButton;
using HoverPhase = std::optional<Point>;

enum class ContentMode { fit, fill };
enum class ButtonStyle;
enum class TextFieldStyle;
enum class AdjustmentDirection { increment, decrement };

using ViewList = std::vector<View>;

// A fixed frame: each given dimension is exactly that; the child is placed by `alignment`.
struct FixedFrame {
  std::optional<double> width = std::nullopt;
  std::optional<double> height = std::nullopt;
  Alignment alignment = Alignment::center();
};

// A flexible frame: the platform's min/ideal/max frame. Infinity allowed for the maximums.
struct FlexibleFrame {
  std::optional<double> minWidth = std::nullopt;
  std::optional<double> idealWidth = std::nullopt;
  std::optional<double> maxWidth = std::nullopt;
  std::optional<double> minHeight = std::nullopt;
  std::optional<double> idealHeight = std::nullopt;
  std::optional<double> maxHeight = std::nullopt;
  Alignment alignment = Alignment::center();
};

// A view's size and guides, as an alignment guide's value function sees them.
struct ViewDimensions {
  double width = 0;
  double height = 0;
  std::optional<double> firstBaseline;  // absent without text
  std::optional<double> lastBaseline;
  double operator[](HorizontalAlignment a) const;
  double operator[](VerticalAlignment a) const;
};

// What a view's task body (see View::task) gets: its stop token, and a way to hand results to
// the main actor. Work handed over after the task was cancelled (its view disappeared or its id
// changed) is dropped, so a view never sees a result meant for an earlier life.
class TaskContext {
 public:
  TaskContext(std::stop_token token, MainExecutor* executor) : token_(std::move(token)), executor_(executor) {}
  const std::stop_token& stopToken() const { return token_; }
  bool isCancelled() const { return token_.stop_requested(); }
  void onMain(std::function<void()> work) const;

 private:
  std::stop_token token_;
  MainExecutor* executor_;
};
using TaskBody = std::function<void(TaskContext&)>;

namespace detail {
// The type-erased part of a view value with a body.
class CompositeBase {
 public:
  virtual ~CompositeBase() = default;
  virtual bool equals(const CompositeBase& other) const = 0;  // same dynamic type guaranteed
  virtual View body(BodyContext& cx) const = 0;
  virtual const std::type_info& type() const = 0;
};
std::shared_ptr<const ViewNode> makeCompositeNode(std::unique_ptr<CompositeBase> value);
std::shared_ptr<const ViewNode> makeColorNode(const Color& color);
std::shared_ptr<const ViewNode> emptyNode();
}  // namespace detail

template <class T>
concept ViewValue = requires(const T& t, BodyContext& cx) {
  { t.body(cx) } -> std::convertible_to<View>;
} || requires(const T& t) {
  { t.body() } -> std::convertible_to<View>;
};

class View {
 public:
  View() : node_(detail::emptyNode()) {}  // the empty view: takes no space, no spacing
  explicit View(std::shared_ptr<const ViewNode> node) : node_(std::move(node)) {}
  View(const Color& color) : node_(detail::makeColorNode(color)) {}
  template <ViewValue T>
  View(T value);

  const std::shared_ptr<const ViewNode>& node() const { return node_; }
  // Deep equality of the descriptions; closures (canvas drawings, actions) never compare equal.
  bool operator==(const View& other) const;
  bool isEmpty() const;

  // Layout.
  View padding(double all = 16) const;
  View padding(Edge edges, double amount = 16) const;
  View padding(EdgeInsets insets) const;
  View frame(FixedFrame f) const;
  View frame(FlexibleFrame f) const;
  View fixedSize(bool horizontal = true, bool vertical = true) const;
  View layoutPriority(double priority) const;
  View overlay(View content, Alignment alignment = Alignment::center()) const;
  View background(View content, Alignment alignment = Alignment::center()) const;
  View background(ShapeStyle style, const Shape& shape) const;
  View offset(double x, double y) const;
  View hidden() const;
  View id(ViewId id) const;
  // A custom value for an alignment guide of this view in the container that aligns it.
  View alignmentGuide(HorizontalAlignment guide, std::function<double(const ViewDimensions&)> value) const;
  View alignmentGuide(VerticalAlignment guide, std::function<double(const ViewDimensions&)> value) const;
  // Grid cells (see Grid.h): columns a cell spans, the alignment of its whole column, and axes
  // along which it takes no part in sizing its row or column.
  View gridCellColumns(int count) const;
  View gridColumnAlignment(HorizontalAlignment alignment) const;
  View gridCellUnsizedAxes(AxisSet axes) const;

  // Lifecycle. The view graph runs these on the main actor after an update, in this order:
  // disappearances, then appearances (outer views before inner ones, in written order), then
  // changes. A modifier on a view whose body gives several views applies to each of them.
  View onAppear(std::function<void()> action) const;
  View onDisappear(std::function<void()> action) const;
  // `action(old, new)` when `value` differs from the one of the previous update; with
  // `initial`, also when the view appears (with the value as both).
  template <class T>
  View onChange(T value, std::function<void(const T&, const T&)> action, bool initial = false) const;
  template <class T>
  View onChange(T value, std::function<void()> action, bool initial = false) const;
  // A task on its own thread, started when the view appears, cancelled (and waited for) when it
  // disappears, and started anew when `id` changes.
  View task(TaskBody body) const { return task(0, std::move(body)); }
  template <class Id>
  View task(Id id, TaskBody body) const;
  // `action` on the main actor once `deadline` has passed on `clock`, while the view is shown;
  // a new deadline replaces the waiting one (with the action given then), none ends it. The
  // waits of a window share one thread per clock (ViewGraph::deadlineQueue), where a task
  // would keep a worker asleep for each.
  View onDeadline(std::optional<Instant> deadline, const Clock& clock, std::function<void()> action) const;

  // Drawing.
  View opacity(double value) const;
  View rotationEffect(Angle angle, UnitPoint anchor = UnitPoint::center()) const;
  View scaleEffect(double x, double y, UnitPoint anchor = UnitPoint::center()) const;
  View scaleEffect(double s, UnitPoint anchor = UnitPoint::center()) const { return scaleEffect(s, s, anchor); }
  View shadow(Color color, double radius, double x = 0, double y = 0) const;
  View clipShape(const Shape& shape) const;
  View clipped() const;

  // Environment.
  View font(Font font) const;
  View foregroundStyle(ShapeStyle style) const;
  View lineLimit(std::optional<int> lines) const;
  View truncationMode(TruncationMode mode) const;
  View minimumScaleFactor(double factor) const;
  View tracking(double points) const;
  View monospacedDigit() const;
  View multilineTextAlignment(TextAlignment alignment) const;
  View imageScale(ImageScale scale) const;
  View colorScheme(ColorScheme scheme) const;
  // The colour of the active parts of the controls inside (TintKey).
  View tint(Color color) const;
  View disabled(bool disabled) const;
  View buttonStyle(ButtonStyle style) const;  // Controls.h
  View textFieldStyle(TextFieldStyle style) const;
  // Any change to the environment, compared by the values it sets.
  template <class M>
  View environment(M EnvironmentValues::*field, M value) const;
  template <class Key>
  View environment(typename Key::Value value) const;
  // A value the caller keeps and hands again on every update: the views inside see an equal
  // environment even for values that cannot be compared (actions).
  template <class Key>
  View sharedEnvironment(std::shared_ptr<const typename Key::Value> value) const;

  // Accessibility.
  View accessibilityLabel(std::string label) const;
  View accessibilityValue(std::string value) const;
  View accessibilityHint(std::string hint) const;
  View accessibilityIdentifier(std::string identifier) const;
  View accessibilityAddTraits(AccessibilityTrait traits) const;
  View accessibilityHidden(bool hidden = true) const;
  View accessibilityElement(AccessibilityChildBehavior children = AccessibilityChildBehavior::ignore) const;
  View accessibilityAction(std::string name, std::function<void()> handler) const;
  // An adjustable element (a stepper, a slider): increment and decrement from the screen reader.
  View accessibilityAdjustableAction(std::function<void(AdjustmentDirection)> action) const;

  // More layout and drawing.
  // Keeps the content's width:height at `ratio` (its ideal ratio when absent) inside the offer.
  View aspectRatio(std::optional<double> ratio = std::nullopt, ContentMode mode = ContentMode::fit) const;
  // Takes the whole offer and puts the content's centre at (x, y) in it.
  View position(double x, double y) const;
  // Shows the content only where `mask` is drawn, by its opacity.
  View mask(View mask, Alignment alignment = Alignment::center()) const;

  // Preferences: values views hand up to their ancestors (Preferences.h).
  template <class Key>
  View preference(typename Key::Value value) const;
  template <class Key>
  View onPreferenceChange(std::function<void(const typename Key::Value&)> action) const;

  // Pointer (Interaction.h). Views take clicks where they draw; contentShape makes a whole
  // shape take them.
  View contentShape(const Shape& shape) const;
  View allowsHitTesting(bool enabled) const;
  View onTapGesture(std::function<void()> action) const;
  View gesture(DragGesture drag) const;
  View onHover(std::function<void(bool)> action) const;
  View onContinuousHover(std::function<void(HoverPhase)> action) const;
  View help(std::string tooltip) const;
  View contextMenu(std::vector<MenuItem> items) const;
  View onDrag(DragSource source) const;
  View onDrop(std::vector<std::string> types, std::shared_ptr<DropDelegate> delegate) const;

  // Keyboard and focus. Key handlers run while this view or one inside it holds focus (or, at
  // the root, while nothing does), inner views first.
  View focusable(bool focusable = true, std::string id = {}) const;
  View focused(Binding<bool> isFocused) const;
  // The first stop inside takes the focus when the focused stop goes away (its controls were
  // removed), so the keyboard keeps a place in the window instead of none.
  View prefersDefaultFocus() const;
  View focusEffectDisabled(bool disabled = true) const;
  View onKeyPress(Key key, std::function<KeyPressResult()> action) const;
  View onKeyPress(std::function<KeyPressResult(const KeyPress&)> action) const;
  // Space and Return press the first enabled control inside, as a click would.
  View pressedBySpaceAndReturn() const;
  // A row (or column) of choices: the arrows along `axis` move the focus from the focused stop
  // inside to the one before or after it and press that one, as in a group of radio buttons.
  View arrowKeysSelect(Axis axis) const;
  // Presses the first button inside when the shortcut is typed anywhere in the window.
  View keyboardShortcut(KeyboardShortcut shortcut) const;
  // What Return does in a text field inside.
  View onSubmit(std::function<void()> action) const;

  // Animation, on the window's layer engine (LayerEngineKey), honouring reduce motion; without
  // an engine changes jump. Only views marked so animate (unlike the platform, where every view
  // does): they move from where they are shown to the frame their layout gives them, size
  // included (what is inside is laid out at the size shown, so mark the view inside a fixed
  // frame to animate that frame's size). See AnimatedViews.h.
  // Moves with `animation` when `value` differs from the previous update's (with none, only an
  // animated change around it moves it).
  template <class T>
  View animation(std::optional<Animation> animation, T value) const;
  // Moves only with the animated changes (withAnimation) around it.
  View animatesMoves() const;
  // Comes in and goes out this way when an animated change inserts or removes it; a removed
  // view is drawn until its transition ends.
  View transition(ViewTransition transition) const;

  // Presentations, shown by the hosting window (Interaction.h).
  View popover(Binding<bool> isPresented, Edge arrowEdge, View content) const;
  View sheet(Binding<bool> isPresented, View content) const;
  View confirmationDialog(std::string title, Binding<bool> isPresented, std::vector<DialogButton> actions,
                          std::string message = {}) const;

 private:
  std::shared_ptr<const ViewNode> node_;
};

// A view value with a body, kept with its type so equal values can be recognised.
namespace detail {
template <class T>
class CompositeOf final : public CompositeBase {
 public:
  explicit CompositeOf(T v) : value_(std::move(v)) {}
  bool equals(const CompositeBase& other) const override {
    if constexpr (std::equality_comparable<T>) {
      return value_ == static_cast<const CompositeOf&>(other).value_;
    } else {
      return false;
    }
  }
  View body(BodyContext& cx) const override;
  const std::type_info& type() const override { return typeid(T); }

 private:
  T value_;
};
}  // namespace detail

template <ViewValue T>
View::View(T value) : node_(detail::makeCompositeNode(std::make_unique<detail::CompositeOf<T>>(std::move(value)))) {}

// Per-identity state of a view value, kept while the view keeps its identity.
namespace detail {
struct StateBox;
void markStateChanged(StateBox& box);
// A change seen on any thread: marked at once on the graph's thread, else posted to its executor.
void markStateChangedFromAnyThread(const std::shared_ptr<StateBox>& box);
}  // namespace detail

template <class T>
class Binding {
 public:
  Binding(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}
  static Binding constant(T value) {
    return Binding([value] { return value; }, [](T) {});
  }
  T get() const { return get_(); }
  void set(T value) const { set_(std::move(value)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

template <class T>
class State {
 public:
  State(std::shared_ptr<detail::StateBox> box, std::shared_ptr<T> value) : box_(std::move(box)), value_(std::move(value)) {}
  const T& get() const { return *value_; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  // Stores a new value; the view's body runs again on the next update when it differs.
  void set(T value) const {
    if constexpr (std::equality_comparable<T>) {
      if (*value_ == value) return;
    }
    *value_ = std::move(value);
    detail::markStateChanged(*box_);
  }
  template <class F>
  void modify(F&& f) const {
    T next = *value_;
    f(next);
    set(std::move(next));
  }
  Binding<T> binding() const {
    auto self = *this;
    return Binding<T>([self] { return self.get(); }, [self](T v) { self.set(std::move(v)); });
  }

 private:
  std::shared_ptr<detail::StateBox> box_;
  std::shared_ptr<T> value_;
};

// What a body can read: the environment and the view's own state slots (taken in call order).
class BodyContext {
 public:
  BodyContext(const EnvironmentValues& env, std::shared_ptr<detail::StateBox> box) : env_(env), box_(std::move(box)) {}
  const EnvironmentValues& environment() const { return env_; }

  template <class T>
  State<T> state(T initial) {
    std::shared_ptr<void>& slot = nextSlot();
    if (!slot) slot = std::make_shared<T>(std::move(initial));
    return State<T>(box_, std::static_pointer_cast<T>(slot));
  }

 private:
  std::shared_ptr<void>& nextSlot();
  const EnvironmentValues& env_;
  std::shared_ptr<detail::StateBox> box_;
  std::size_t next_ = 0;
};

template <class T>
View detail::CompositeOf<T>::body(BodyContext& cx) const {
  if constexpr (requires { value_.body(cx); }) {
    return View(value_.body(cx));
  } else {
    return View(value_.body());
  }
}

// Containers.
View HStack(VerticalAlignment alignment, std::optional<double> spacing, ViewList children);
View HStack(std::optional<double> spacing, ViewList children);
View HStack(ViewList children);
View VStack(HorizontalAlignment alignment, std::optional<double> spacing, ViewList children);
View VStack(std::optional<double> spacing, ViewList children);
View VStack(ViewList children);
View ZStack(Alignment alignment, ViewList children);
View ZStack(ViewList children);
// Children taken into the enclosing container as if written there.
View Group(ViewList children);
// One of two views, each with an identity of its own: switching drops the other's state and
// makes it disappear, as an if-else in a view builder does.
View IfElse(bool condition, View whenTrue, View whenFalse = View());
inline View EmptyView() { return View(); }
// Flexible space along the enclosing stack's axis, at least `minLength` (the default spacing when absent).
View Spacer(std::optional<double> minLength = std::nullopt);

// One child per element, each with the identity of its id.
View ForEachIdentified(std::vector<std::pair<ViewId, View>> items);
template <class Collection, class IdFn, class ContentFn>
View ForEach(const Collection& items, IdFn idOf, ContentFn content) {
  std::vector<std::pair<ViewId, View>> out;
  for (const auto& item : items) out.emplace_back(ViewId(idOf(item)), View(content(item)));
  return ForEachIdentified(std::move(out));
}
View ForEachInRange(int begin, int end, const std::function<View(int)>& content);
template <class ContentFn>
View ForEach(int begin, int end, ContentFn content) {
  return ForEachInRange(begin, end, [&content](int i) { return View(content(i)); });
}

// The first child whose ideal size fits the proposal along the given axes (the last when none does).
enum class FitAxes { horizontal = 1, vertical = 2, both = 3 };
View ViewThatFits(FitAxes axes, ViewList candidates);
View ViewThatFits(ViewList candidates);

// Content built from the size the reader is given; the reader takes all the space offered.
struct GeometryProxy {
  Size size;
};
View GeometryReader(std::function<View(const GeometryProxy&)> content);

// What a view holding a closure declares it depends on: two such views are equal when their
// dependencies are of one type and equal (absent: never equal).
namespace detail {
struct Dependencies {
  std::shared_ptr<const void> value;
  const std::type_info* type = nullptr;
  bool (*equal)(const void*, const void*) = nullptr;
  bool same(const Dependencies& o) const {
    return value && o.value && *type == *o.type && equal && equal(value.get(), o.value.get());
  }
};
View makeGeometryReader(std::function<View(const GeometryProxy&)> content, Dependencies deps);
template <class T>
bool (*sameValues())(const void*, const void*);
}  // namespace detail
// A geometry reader whose content is built only from `dependsOn` and the size.
template <class Deps>
View GeometryReader(Deps dependsOn, std::function<View(const GeometryProxy&)> content) {
  return detail::makeGeometryReader(std::move(content), {std::make_shared<const Deps>(std::move(dependsOn)), &typeid(Deps),
                                                         detail::sameValues<Deps>()});
}

// Lifecycle modifiers: values compared through `same` (absent: never equal).
namespace detail {
using ValueAction = std::function<void(const void*, const void*)>;
View makeChangeModifier(const View& content, std::shared_ptr<const void> value, const std::type_info& type,
                        bool (*same)(const void*, const void*), ValueAction action, bool initial);
View makeTaskModifier(const View& content, std::shared_ptr<const void> id, const std::type_info& type,
                      bool (*same)(const void*, const void*), TaskBody body);
template <class T>
bool (*sameValues())(const void*, const void*) {
  if constexpr (std::equality_comparable<T>) {
    return [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); };
  } else {
    return nullptr;
  }
}
}  // namespace detail

template <class T>
View View::onChange(T value, std::function<void(const T&, const T&)> action, bool initial) const {
  detail::ValueAction erased = [action = std::move(action)](const void* a, const void* b) {
    action(*static_cast<const T*>(a), *static_cast<const T*>(b));
  };
  return detail::makeChangeModifier(*this, std::make_shared<const T>(std::move(value)), typeid(T),
                                    detail::sameValues<T>(), std::move(erased), initial);
}

template <class T>
View View::onChange(T value, std::function<void()> action, bool initial) const {
  return onChange<T>(std::move(value), std::function<void(const T&, const T&)>([action](const T&, const T&) { action(); }),
                     initial);
}

namespace detail {
View makeAnimationModifier(const View& content, std::optional<Animation> animation, std::shared_ptr<const void> value,
                           bool (*same)(const void*, const void*));
}  // namespace detail

template <class T>
View View::animation(std::optional<Animation> animation, T value) const {
  return detail::makeAnimationModifier(*this, std::move(animation), std::make_shared<const T>(std::move(value)),
                                       detail::sameValues<T>());
}

template <class Id>
View View::task(Id id, TaskBody body) const {
  return detail::makeTaskModifier(*this, std::make_shared<const Id>(std::move(id)), typeid(Id),
                                  detail::sameValues<Id>(), std::move(body));
}

// Environment modifiers that compare by value: two are equal when they set the same field
// (or key) to equal values. `kind` tells settings of different fields or keys apart.
namespace detail {
using SameSetting = bool (*)(const void*, const void*);
std::shared_ptr<const ViewNode> makeEnvironmentNode(View content, std::function<void(EnvironmentValues&)> apply,
                                                    const std::type_info& kind, std::shared_ptr<const void> setting,
                                                    SameSetting same);
}  // namespace detail

template <class M>
View View::environment(M EnvironmentValues::*field, M value) const {
  struct Setting {
    M EnvironmentValues::*field;
    M value;
  };
  auto s = std::make_shared<const Setting>(Setting{field, std::move(value)});
  auto apply = [s](EnvironmentValues& env) { env.*(s->field) = s->value; };
  detail::SameSetting same = [](const void* a, const void* b) {
    auto* x = static_cast<const Setting*>(a);
    auto* y = static_cast<const Setting*>(b);
    return x->field == y->field && x->value == y->value;
  };
  return View(detail::makeEnvironmentNode(*this, apply, typeid(Setting), s, same));
}

template <class Key>
View View::environment(typename Key::Value value) const {
  return sharedEnvironment<Key>(std::make_shared<const typename Key::Value>(std::move(value)));
}

template <class Key>
View View::sharedEnvironment(std::shared_ptr<const typename Key::Value> s) const {
  using V = typename Key::Value;
  auto apply = [s](EnvironmentValues& env) { env.setShared<Key>(s); };
  detail::SameSetting same = nullptr;  // values that cannot be compared are never equal
  if constexpr (std::equality_comparable<V>) {
    same = [](const void* a, const void* b) { return *static_cast<const V*>(a) == *static_cast<const V*>(b); };
  }
  return View(detail::makeEnvironmentNode(*this, apply, typeid(Key), s, same));
}

}  // namespace vorbel
