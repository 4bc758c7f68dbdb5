#pragma once
// The animation that view changes made now should use. Changes made inside withAnimation (or
// withTransaction) carry its transaction; the view graph reads the current transaction when it
// takes the changes in. Reduce motion turns every animation off.
#include "Platform/ViewKit/Animation/Animation.h"

#include <optional>
#include <utility>

namespace vorbel {

struct Transaction {
  std::optional<Animation> animation;
  // Set by a view that wants its own changes to jump even inside an animated change.
  bool disablesAnimations = false;
  bool operator==(const Transaction&) const = default;

  // The animation the changes really get: none when animations are disabled or reduce motion is on.
  std::optional<Animation> effectiveAnimation(bool reduceMotion) const {
    if (disablesAnimations || reduceMotion) return std::nullopt;
    return animation;
  }
};

// The transaction of the innermost withTransaction running on this thread (empty outside).
const Transaction& currentTransaction();

namespace detail {
class TransactionScope {
 public:
  explicit TransactionScope(Transaction transaction);
  ~TransactionScope();
  TransactionScope(const TransactionScope&) = delete;
  TransactionScope& operator=(const TransactionScope&) = delete;

 private:
  Transaction saved_;
};
}  // namespace detail

template <class Body>
decltype(auto) withTransaction(Transaction transaction, Body&& body) {
  detail::TransactionScope scope(std::move(transaction));
  return std::forward<Body>(body)();
}

// Runs `body` so that the view changes it makes animate with `animation` (jump with none).
template <class Body>
decltype(auto) withAnimation(std::optional<Animation> animation, Body&& body) {
  return withTransaction(Transaction{std::move(animation)}, std::forward<Body>(body));
}
template <class Body>
decltype(auto) withAnimation(Body&& body) {
  return withAnimation(Animation::standard(), std::forward<Body>(body));
}

}  // namespace vorbel
