/*
 * Carries typed values up the view tree through type-erased operations. A modifier holds one value
 * for its key; a reader modifier, when told to deliver, folds the matching values below it into a
 * fresh default and schedules its action if the result changed. The last result lives in the live
 * node's hooks, so it outlasts replacement of the view value.
 */
#include "Platform/ViewKit/Preferences.h"

#include "Platform/ViewKit/Internal/Interactive.h"

namespace vorbel {
namespace {

class PreferenceNode final : public Modifier<PreferenceNode> {
 public:
  bool drawsItself() const override { return false; }
  PreferenceNode(View content, const detail::PreferenceOps& ops, std::shared_ptr<const void> value)
      : Modifier(std::move(content)), ops_(&ops), value_(std::move(value)) {}
  bool equals(const ViewNode& o) const override {
    const auto& p = static_cast<const PreferenceNode&>(o);
    // With a null `equal`, two of these nodes never match, even when they share one value.
    return ops_ == p.ops_ && ops_->equal && ops_->equal(value_.get(), p.value_.get()) && contentEquals(p);
  }
  const detail::PreferenceOps& ops() const { return *ops_; }
  const void* value() const { return value_.get(); }

 private:
  const detail::PreferenceOps* ops_;
  std::shared_ptr<const void> value_;
};

// Gathers the values of one key below a node, in view-tree order (hidden views count too, as
// they are still in the tree; views not shown by ViewThatFits do not).
void gather(const Node& n, const detail::PreferenceOps& ops, void* into) {
  // Keys match by the address of their ops, which works because preferenceOps keeps one static per
  // key. A node's value is folded in before those beneath it: "a" around "b" gives a, b.
  if (auto* p = dynamic_cast<const PreferenceNode*>(n.view.get()); p && &p->ops() == &ops) ops.reduce(into, p->value());
  for (std::size_t i = 0; i < n.children.size(); ++i)
    if (n.view->childShown(n, i) || dynamic_cast<const PreferenceNode*>(n.view.get())) gather(*n.children[i], ops, into);
}

struct Delivered {
  std::shared_ptr<void> value;
};

class PreferenceReaderNode final : public Modifier<PreferenceReaderNode>, public PreferenceReader {
 public:
  bool drawsItself() const override { return false; }
  PreferenceReaderNode(View content, const detail::PreferenceOps& ops, std::function<void(const void*)> action)
      : Modifier(std::move(content)), ops_(&ops), action_(std::move(action)) {}
  const PreferenceReader* asPreferenceReader() const override { return this; }
  bool equals(const ViewNode& o) const override {
    const auto& r = static_cast<const PreferenceReaderNode&>(o);
    return ops_ == r.ops_ && contentEquals(r);  // the newest action is taken
  }
  void deliver(Node& node) const override {
    // Starting from the default each time lets values of removed views drop out: {a, b} becomes
    // {a} once b's view goes.
    std::shared_ptr<void> value = ops_->makeDefault();
    for (auto& c : node.children) gather(*c, *ops_, value.get());
    if (!node.hooks) node.hooks = std::make_shared<Delivered>();
    auto& last = static_cast<Delivered*>(node.hooks.get())->value;
    // An empty `last` means nothing was delivered yet, so the first result goes out even if it
    // equals the default.
    if (last && ops_->equal && ops_->equal(last.get(), value.get())) return;
    last = value;
    node.graph->schedule(LifecyclePhase::change, [action = action_, value] { action(value.get()); });
  }

 private:
  const detail::PreferenceOps* ops_;
  std::function<void(const void*)> action_;
};

}  // namespace

View detail::makePreference(const View& content, const PreferenceOps& ops, std::shared_ptr<const void> value) {
  return View(std::make_shared<PreferenceNode>(content, ops, std::move(value)));
}
View detail::makePreferenceReader(const View& content, const PreferenceOps& ops, std::function<void(const void*)> action) {
  return View(std::make_shared<PreferenceReaderNode>(content, ops, std::move(action)));
}

}  // namespace vorbel
