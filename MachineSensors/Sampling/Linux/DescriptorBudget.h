#pragma once
// How many file descriptors readers may keep open for speed, shared by every reader of the
// program so that together they never crowd out the descriptors the rest of it needs.
#include <atomic>
#include <cstddef>

namespace vorbel {

class DescriptorBudget {
 public:
  explicit DescriptorBudget(std::size_t limit) : limit_(limit) {}

  // Takes `count` descriptors when that many are left; false otherwise (nothing taken).
  bool take(std::size_t count);
  void give(std::size_t count) { used_.fetch_sub(count); }
  std::size_t used() const { return used_.load(); }
  std::size_t limit() const { return limit_; }

  // The program's budget, made on first use: raises the soft limit on open files towards the
  // hard one (never lowers it) and keeps a part of it for everything else.
  static DescriptorBudget& shared();
  // The share of a soft limit that kept files may take.
  static std::size_t budgetFor(std::size_t softLimit);

 private:
  std::size_t limit_;
  std::atomic<std::size_t> used_{0};
};

}  // namespace vorbel
