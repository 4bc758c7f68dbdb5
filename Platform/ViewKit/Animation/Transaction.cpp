/*
 * Holds each thread's current transaction, which nested scopes replace and then restore.
 */
#include "Platform/ViewKit/Animation/Transaction.h"

namespace vorbel {
namespace {
thread_local Transaction current;
}  // namespace

// The reference tracks later scopes on this thread; copy it to keep a value.
const Transaction& currentTransaction() { return current; }

detail::TransactionScope::TransactionScope(Transaction transaction) : saved_(std::move(current)) {
  current = std::move(transaction);
}

detail::TransactionScope::~TransactionScope() { current = std::move(saved_); }

}  // namespace vorbel
