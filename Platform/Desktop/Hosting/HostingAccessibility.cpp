// The hosted views as the desktop's screen reader sees them: one accessible element per element
// of the view graph's accessibility tree, with its role, texts, state and actions.
#include "Platform/Desktop/Hosting/HostingView.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <mutex>

namespace vorbel {
namespace {

QAccessible::Role roleOf(const AccessibilityNode& n) {
  if (hasTrait(n.traits, AccessibilityTrait::isTextField)) return QAccessible::EditableText;
  if (hasTrait(n.traits, AccessibilityTrait::isToggle)) return QAccessible::CheckBox;
  if (hasTrait(n.traits, AccessibilityTrait::isAdjustable)) return QAccessible::Slider;
  if (hasTrait(n.traits, AccessibilityTrait::isButton)) return QAccessible::Button;
  if (hasTrait(n.traits, AccessibilityTrait::isImage)) return QAccessible::Graphic;
  if (hasTrait(n.traits, AccessibilityTrait::isHeader)) return QAccessible::Heading;
  if (!n.children.empty()) return QAccessible::Grouping;
  return QAccessible::StaticText;
}

class ElementInterface : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ElementInterface(HostingView* view, QAccessibleInterface* parent, AccessibilityNode node)
      : view_(view), parent_(parent), node_(std::move(node)) {}
  bool isValid() const override { return view_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent_ ? parent_->window() : nullptr; }
  QAccessibleInterface* parent() const override { return parent_; }
  QAccessibleInterface* child(int index) const override;
  int childCount() const override { return int(node_.children.size()); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < int(kids_.size()); ++i)
      if (kids_[size_t(i)] == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return QString::fromStdString(node_.label);
      case QAccessible::Value: return QString::fromStdString(node_.value);
      case QAccessible::Description:
      case QAccessible::Help: return QString::fromStdString(node_.hint);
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
    s.checkable = hasTrait(node_.traits, AccessibilityTrait::isToggle);
    s.checked = s.checkable && node_.value == "1";
    s.selected = hasTrait(node_.traits, AccessibilityTrait::isSelected);
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    QStringList names;
    if (node_.activate) names << pressAction();
    if (node_.increment) names << increaseAction();
    if (node_.decrement) names << decreaseAction();
    for (const auto& a : node_.actions) names << QString::fromStdString(a.name);
    return names;
  }
  void doAction(const QString& name) override {
    std::string action = name == pressAction()      ? "press"
                         : name == increaseAction() ? "increment"
                         : name == decreaseAction() ? "decrement"
                                                    : name.toStdString();
    node_.perform(action);
    view_->flush();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  ~ElementInterface() override {
    for (auto* k : kids_) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(k));
  }

 private:
  HostingView* view_;
  QAccessibleInterface* parent_;
  AccessibilityNode node_;
  mutable std::vector<QAccessibleInterface*> kids_;
};

QAccessibleInterface* ElementInterface::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  if (kids_.empty())
    for (const auto& c : node_.children) {
      auto* k = new ElementInterface(view_, const_cast<ElementInterface*>(this), c);
      QAccessible::registerAccessibleInterface(k);
      kids_.push_back(k);
    }
  return kids_[size_t(index)];
}

// The hosting widget: its children are the elements of the tree as it stands when asked.
class HostingViewInterface : public QAccessibleWidget {
 public:
  explicit HostingViewInterface(HostingView* view) : QAccessibleWidget(view, QAccessible::Client) {}
  ~HostingViewInterface() override { drop(); }
  int childCount() const override { return int(tree().children.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    return kids_[size_t(index)];
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    tree();
    for (int i = 0; i < int(kids_.size()); ++i)
      if (kids_[size_t(i)] == c) return i;
    return -1;
  }

 private:
  HostingView* view() const { return static_cast<HostingView*>(widget()); }
  // The current tree; its elements are made again when it changed.
  const AccessibilityNode& tree() const {
    AccessibilityNode now = view()->graph().accessibilityTree();
    std::string outline = now.outline();
    if (outline != outline_ || kids_.size() != now.children.size()) {
      drop();
      outline_ = outline;
      tree_ = std::move(now);
      for (const auto& c : tree_.children) {
        auto* k = new ElementInterface(view(), const_cast<HostingViewInterface*>(this), c);
        QAccessible::registerAccessibleInterface(k);
        kids_.push_back(k);
      }
    }
    return tree_;
  }
  void drop() const {
    for (auto* k : kids_) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(k));
    kids_.clear();
  }
  mutable AccessibilityNode tree_;
  mutable std::string outline_;
  mutable std::vector<QAccessibleInterface*> kids_;
};

QAccessibleInterface* hostingFactory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<HostingView*>(object)) return new HostingViewInterface(view);
  return nullptr;
}

}  // namespace

void installHostingAccessibility() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(hostingFactory); });
}

}  // namespace vorbel
