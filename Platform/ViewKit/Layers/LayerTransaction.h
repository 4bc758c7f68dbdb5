#pragma once
// Groups layer changes made on this thread: whether they animate implicitly, how long such
// implicit animations last, and a completion to run once every animation added inside has
// ended or been removed. Transactions nest; a setting not made in the innermost one comes from
// the enclosing ones. Outside every transaction implicit animations are on (0.25 s).
//
//   {
//     LayerTransaction tx;
//     tx.setDisableActions();
//     tx.setCompletion([layer] { layer->removeFromSuperlayer(); });
//     layer->setOpacity(0);
//     layer->addAnimation(LayerAnimation::basic("opacity", 1.0, 0.0, 0.45), "fade");
//   }  // committed here
#include <functional>
#include <memory>
#include <optional>

namespace vorbel {

namespace detail {
class CompletionGroup;
// The settings one transaction makes; unset ones come from the enclosing transactions.
struct TransactionFrame {
  std::optional<bool> disableActions;
  std::optional<double> animationDuration;
  std::shared_ptr<CompletionGroup> completion;
};
}  // namespace detail

class LayerTransaction {
 public:
  LayerTransaction();
  ~LayerTransaction();
  LayerTransaction(const LayerTransaction&) = delete;
  LayerTransaction& operator=(const LayerTransaction&) = delete;

  void setDisableActions(bool disable = true);
  void setAnimationDuration(double seconds);
  // Runs once every animation added after this call, inside this transaction (nested ones
  // included), has finished or was removed; at the commit when there is none.
  void setCompletion(std::function<void()> completion);

  static bool actionsDisabled();
  static double animationDuration();
  static bool isOpen();
  // Runs the completions that are due, unless a transaction is open (its commit runs them).
  static void flush();

 private:
  detail::TransactionFrame frame_;  // listed among the open frames by its address: never moved
};

namespace detail {
// A transaction's completion, shared by the animations it waits for; it runs when the last
// holder lets go.
class CompletionGroup {
 public:
  explicit CompletionGroup(std::function<void()> completion) : completion_(std::move(completion)) {}
  ~CompletionGroup();
  CompletionGroup(const CompletionGroup&) = delete;
  CompletionGroup& operator=(const CompletionGroup&) = delete;

 private:
  std::function<void()> completion_;
};
using CompletionGroups = std::vector<std::shared_ptr<CompletionGroup>>;
// The completion groups an animation added now belongs to.
CompletionGroups openCompletionGroups();
}  // namespace detail

}  // namespace vorbel
