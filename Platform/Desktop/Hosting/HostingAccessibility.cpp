// The hosted views as the desktop's screen reader sees them: one accessible element per element
// of the view graph's accessibility tree, with its role, texts, state, actions, value and text,
// and the events that tell a screen reader where the keyboard focus went and what changed there.
#include "Platform/Desktop/Hosting/HostingView.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorbel {
namespace {

std::function<void(QAccessibleEvent&)>& eventSink() {
  static std::function<void(QAccessibleEvent&)> sink;
  return sink;
}

// Events are worked out only while someone listens: a screen reader, or a test.
bool someoneListens() { return eventSink() || QAccessible::isActive(); }

void send(QAccessibleEvent& event) {
  if (eventSink())
    eventSink()(event);
  else
    QAccessible::updateAccessibility(&event);
}

QString qt(const std::string& s) { return QString::fromStdString(s); }

bool isToggle(const AccessibilityNode& n) { return hasTrait(n.traits, AccessibilityTrait::isToggle); }
bool isTextField(const AccessibilityNode& n) { return hasTrait(n.traits, AccessibilityTrait::isTextField); }
// The kit's toggles say "1" when on.
bool isChecked(const AccessibilityNode& n) { return isToggle(n) && n.value == "1"; }

QAccessible::Role roleOf(const AccessibilityNode& n) {
  if (isTextField(n)) return QAccessible::EditableText;
  if (isToggle(n)) return QAccessible::CheckBox;
  if (hasTrait(n.traits, AccessibilityTrait::isAdjustable)) return QAccessible::Slider;
  if (hasTrait(n.traits, AccessibilityTrait::isButton)) return QAccessible::Button;
  if (hasTrait(n.traits, AccessibilityTrait::isImage)) return QAccessible::Graphic;
  if (hasTrait(n.traits, AccessibilityTrait::isHeader)) return QAccessible::Heading;
  if (!n.children.empty()) return QAccessible::Grouping;
  return QAccessible::StaticText;
}

// A toggle's value is its checked state, a text field's its text and a slider's its number; any
// other element has no place for a value of its own on the desktop's bus, so its name reads the
// value after the label, as the views' own platform speaks them.
QString nameOf(const AccessibilityNode& n) {
  const bool valueApart = isToggle(n) || isTextField(n) || n.number;
  if (n.value.empty() || valueApart) return qt(n.label);
  if (n.label.empty()) return qt(n.value);
  return qt(n.label + ", " + n.value);
}

// An element with nothing to read or do (a view that carries only an identifier for tests)
// is left out, and so are such elements inside the others.
bool isReadable(const AccessibilityNode& n) {
  return !n.label.empty() || !n.value.empty() || !n.hint.empty() || !n.children.empty() || !n.actions.empty() ||
         n.activate || n.increment || n.decrement || n.isFocusable || isTextField(n);
}
void keepReadable(AccessibilityNode& n) {
  for (auto& c : n.children) keepReadable(c);
  std::erase_if(n.children, [](const AccessibilityNode& c) { return !isReadable(c); });
}

bool holdsFocus(const AccessibilityNode& n) {
  return n.isFocused || std::any_of(n.children.begin(), n.children.end(), holdsFocus);
}

// What a screen reader hears again when it changes on the focused element.
struct Spoken {
  QString name;
  bool checked = false;
  std::optional<double> number;
  QString text;  // a text field's
  bool operator==(const Spoken&) const = default;
};

class ElementInterface : public QAccessibleInterface,
                         public QAccessibleActionInterface,
                         public QAccessibleValueInterface,
                         public QAccessibleTextInterface {
 public:
  // `shownAs` is the interface that presents the element, when another one does: the tree's root
  // is presented by the hosting widget, which is its children's parent.
  ElementInterface(HostingView* view, QAccessibleInterface* parent, AccessibilityNode node,
                   QAccessibleInterface* shownAs = nullptr)
      : view_(view), parent_(parent), shownAs_(shownAs ? shownAs : this), node_(std::move(node)) {}
  ~ElementInterface() override { dropChildren(); }

  // Takes the element as it is now. The elements made for its children stay while the children
  // are as many (so a screen reader keeps hold of them); otherwise they go, and true says so.
  bool update(AccessibilityNode node) {
    node_ = std::move(node);
    if (kids_.size() != node_.children.size()) return dropChildren();
    bool dropped = false;
    for (std::size_t i = 0; i < kids_.size(); ++i) dropped = kids_[i]->update(node_.children[i]) || dropped;
    return dropped;
  }
  // The element with keyboard focus, this one or one inside.
  ElementInterface* focusedElement() const {
    if (node_.isFocused) return const_cast<ElementInterface*>(this);
    for (int i = 0; i < childCount(); ++i)
      if (holdsFocus(node_.children[std::size_t(i)])) return static_cast<ElementInterface*>(child(i))->focusedElement();
    return nullptr;
  }
  Spoken spoken() const {
    Spoken s{nameOf(node_), isChecked(node_), std::nullopt, {}};
    if (node_.number) s.number = node_.number->value;
    if (isTextField(node_)) s.text = qt(node_.value);
    return s;
  }

  bool isValid() const override { return view_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent_ ? parent_->window() : nullptr; }
  QAccessibleInterface* parent() const override { return parent_; }
  QAccessibleInterface* child(int index) const override;
  int childCount() const override { return int(node_.children.size()); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    auto it = std::find(kids_.begin(), kids_.end(), child);
    return it == kids_.end() ? -1 : int(it - kids_.begin());
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override {
    ElementInterface* focused = focusedElement();
    return focused == this ? nullptr : focused;
  }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return nameOf(node_);
      case QAccessible::Value: return qt(node_.value);
      case QAccessible::Description:
      case QAccessible::Help: return qt(node_.hint);
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    QPoint topLeft = view_->mapToGlobal(QPointF(node_.frame.minX(), node_.frame.minY()).toPoint());
    return QRect(topLeft, QSize(int(node_.frame.width()), int(node_.frame.height())));
  }
  QAccessible::Role role() const override { return roleOf(node_); }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.disabled = !node_.isEnabled;
    s.focusable = node_.isFocusable;
    s.focused = node_.isFocused;
    s.checkable = isToggle(node_);
    s.checked = isChecked(node_);
    s.selected = hasTrait(node_.traits, AccessibilityTrait::isSelected);
    s.editable = isTextField(node_);
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    switch (t) {
      case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface*>(this);
      case QAccessible::ValueInterface: return node_.number ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
      case QAccessible::TextInterface: return isTextField(node_) ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
      default: return nullptr;
    }
  }

  // Actions.
  QStringList actionNames() const override {
    QStringList names;
    if (node_.activate) names << pressAction();
    if (node_.increment) names << increaseAction();
    if (node_.decrement) names << decreaseAction();
    for (const auto& a : node_.actions) names << qt(a.name);
    return names;
  }
  void doAction(const QString& name) override {
    std::string action = name == pressAction()      ? "press"
                         : name == increaseAction() ? "increment"
                         : name == decreaseAction() ? "decrement"
                                                    : name.toStdString();
    node_.perform(action);  // the view shows what it changed at the next turn of the event loop
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // A slider's number.
  QVariant currentValue() const override { return node_.number->value; }
  QVariant maximumValue() const override { return node_.number->maximum; }
  QVariant minimumValue() const override { return node_.number->minimum; }
  QVariant minimumStepSize() const override { return node_.number->step; }
  // The element moves only by its steps: as many as bring it nearest the value asked for.
  void setCurrentValue(const QVariant& value) override {
    const AccessibilityNumber& n = *node_.number;
    if (n.step <= 0 || !value.canConvert<double>()) return;
    const double to = std::clamp(value.toDouble(), n.minimum, n.maximum);
    const int steps = int(std::lround((to - n.value) / n.step));
    const std::string action = steps > 0 ? "increment" : "decrement";
    for (int i = 0; i < std::abs(steps); ++i) node_.perform(action);
  }

  // A text field's text, caret and selection, read only: typing goes through the keyboard.
  QString text(int startOffset, int endOffset) const override {
    return fieldText().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return int(fieldText().size()); }
  int cursorPosition() const override { return node_.textSelection ? node_.textSelection->caret : characterCount(); }
  int selectionCount() const override { return hasSelection() ? 1 : 0; }
  void selection(int index, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (index != 0 || !hasSelection()) return;
    *startOffset = std::min(node_.textSelection->anchor, node_.textSelection->caret);
    *endOffset = std::max(node_.textSelection->anchor, node_.textSelection->caret);
  }
  void setCursorPosition(int) override {}
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
  }

 private:
  QString fieldText() const { return qt(node_.value); }
  bool hasSelection() const { return node_.textSelection && node_.textSelection->anchor != node_.textSelection->caret; }
  bool dropChildren() {
    const bool had = !kids_.empty();
    for (auto* k : kids_) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(k));
    kids_.clear();
    return had;
  }

  HostingView* view_;
  QAccessibleInterface* parent_;
  QAccessibleInterface* shownAs_;
  AccessibilityNode node_;
  mutable std::vector<ElementInterface*> kids_;  // made when first asked for
};

QAccessibleInterface* ElementInterface::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  if (kids_.empty())
    for (const auto& c : node_.children) {
      auto* k = new ElementInterface(view_, shownAs_, c);
      QAccessible::registerAccessibleInterface(k);
      kids_.push_back(k);
    }
  return kids_[size_t(index)];
}

// The hosting widget: its children are the elements of the tree, brought up to date whenever
// the view changed since they were last asked for.
class HostingViewInterface : public QAccessibleWidget {
 public:
  explicit HostingViewInterface(HostingView* view) : QAccessibleWidget(view, QAccessible::Client) {}
  ~HostingViewInterface() override { delete content_; }
  int childCount() const override { return content().childCount(); }
  QAccessibleInterface* child(int index) const override { return content().child(index); }
  int indexOfChild(const QAccessibleInterface* c) const override { return content().indexOfChild(c); }
  QAccessibleInterface* focusChild() const override { return content().focusedElement(); }

  // Tells a screen reader where the keyboard focus is when it moved to another element, and
  // what changed on the focused element since it was last told.
  void announce(bool afresh) {
    if (afresh) announced_ = nullptr;
    ElementInterface* focused = view()->isVisible() && view()->isActiveWindow() ? content().focusedElement() : nullptr;
    if (!focused) {
      announced_ = nullptr;
      return;
    }
    const Spoken now = focused->spoken();
    if (focused != announced_) {
      QAccessibleEvent event(focused, QAccessible::Focus);
      send(event);
    } else {
      announceChanges(focused, now);
    }
    announced_ = focused;
    spoken_ = now;
  }

 private:
  HostingView* view() const { return static_cast<HostingView*>(widget()); }
  // The tree's root element, which the widget stands for: its children are the widget's.
  ElementInterface& content() const {
    if (!content_ || syncedAt_ != view()->flushCount()) {
      AccessibilityNode tree = view()->graph().accessibilityTree();
      keepReadable(tree);
      syncedAt_ = view()->flushCount();
      if (!content_) {
        auto* self = const_cast<HostingViewInterface*>(this);
        content_ = new ElementInterface(view(), self, std::move(tree), self);
      } else if (content_->update(std::move(tree))) {
        announced_ = nullptr;  // the focused element may be gone, and its place taken by another
      }
    }
    return *content_;
  }
  void announceChanges(ElementInterface* focused, const Spoken& now) const {
    if (now.checked != spoken_.checked) {
      QAccessible::State changed;
      changed.checked = true;
      QAccessibleStateChangeEvent event(focused, changed);
      send(event);
    }
    if (now.number != spoken_.number && now.number) {
      QAccessibleValueChangeEvent event(focused, *now.number);
      send(event);
    }
    if (now.text != spoken_.text) {
      QAccessibleTextUpdateEvent event(focused, 0, spoken_.text, now.text);
      send(event);
    }
    if (now.name != spoken_.name) {
      QAccessibleEvent event(focused, QAccessible::NameChanged);
      send(event);
    }
  }

  mutable ElementInterface* content_ = nullptr;
  mutable int syncedAt_ = -1;
  mutable ElementInterface* announced_ = nullptr;
  Spoken spoken_;
};

// Qt leaves popup windows out of the application's children (its menus are found from their
// menu bars). The dropdown and popovers are popups with nothing above them, so the application
// lists the visible popup windows whose accessible parent it is, after Qt's own windows.
class ApplicationInterface : public QAccessibleApplication {
 public:
  int childCount() const override { return QAccessibleApplication::childCount() + int(popups().size()); }
  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleApplication::childCount();
    if (index < own) return QAccessibleApplication::child(index);
    const auto shown = popups();
    return index - own < int(shown.size()) ? shown[std::size_t(index - own)] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int own = QAccessibleApplication::indexOfChild(child);
    if (own >= 0) return own;
    const auto shown = popups();
    auto it = std::find(shown.begin(), shown.end(), child);
    return it == shown.end() ? -1 : QAccessibleApplication::childCount() + int(it - shown.begin());
  }

 private:
  std::vector<QAccessibleInterface*> popups() const {
    std::vector<QAccessibleInterface*> out;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
      if (w->type() != Qt::Popup || !w->isVisible()) continue;
      QAccessibleInterface* root = w->accessibleRoot();
      if (root && root->parent() == this) out.push_back(root);
    }
    return out;
  }
};

QAccessibleInterface* hostingFactory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<HostingView*>(object)) return new HostingViewInterface(view);
  if (object && object == qApp) return new ApplicationInterface;
  return nullptr;
}

}  // namespace

void installHostingAccessibility() {
  static std::once_flag once;
  std::call_once(once, [] {
    QAccessible::installFactory(hostingFactory);
    // An application element Qt made before the factory was there is made again by it.
    if (!qApp) return;
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    if (app && !dynamic_cast<ApplicationInterface*>(app))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
  });
}

void announceHostingAccessibility(HostingView& view, bool afresh) {
  if (!someoneListens()) return;
  if (auto* iface = dynamic_cast<HostingViewInterface*>(QAccessible::queryAccessibleInterface(&view)))
    iface->announce(afresh);
}

void setHostingAccessibilityEventSink(std::function<void(QAccessibleEvent&)> sink) { eventSink() = std::move(sink); }

}  // namespace vorbel
