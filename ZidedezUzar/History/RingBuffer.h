#pragma once
// A fixed-capacity ring: appending to a full ring drops the oldest element, so a tier of the
// history holds a sliding window without ever moving elements. Logical index 0 is the oldest
// element, count() - 1 the newest.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorbel {

template <class Element>
class RingBuffer {
 public:
  template <bool Const>
  class BasicIterator;
  using iterator = BasicIterator<false>;
  using const_iterator = BasicIterator<true>;
  using value_type = Element;

  // A capacity below 1 is a programming error and stops the process. Memory is taken as
  // elements come, never beyond the capacity: a ring made for a long window that holds little
  // (a column read from a short or damaged file) takes little.
  explicit RingBuffer(std::size_t capacity) : capacity_(capacity) { require(capacity >= 1); }

  std::size_t capacity() const { return capacity_; }
  std::size_t count() const { return count_; }
  std::size_t size() const { return count_; }
  bool isEmpty() const { return count_ == 0; }
  bool isFull() const { return count_ == capacity_; }

  // Adds `element` as the newest; on a full ring it replaces the oldest.
  void append(Element element) {
    if (isFull()) {
      storage_[head_] = std::move(element);
      head_ = (head_ + 1) % capacity_;
      return;
    }
    const std::size_t position = (head_ + count_) % capacity_;
    if (position == storage_.size()) {
      if (storage_.size() == storage_.capacity()) {
        storage_.reserve(std::min(capacity_, std::max<std::size_t>(8, 2 * storage_.size())));
      }
      storage_.push_back(std::move(element));
    } else {
      storage_[position] = std::move(element);
    }
    ++count_;
  }

  // Drops the `n` oldest elements without moving any other.
  void removeFirst(std::size_t n) {
    require(n <= count_);
    head_ = (head_ + n) % capacity_;
    count_ -= n;
  }

  // Drops the `n` newest elements.
  void removeLast(std::size_t n) {
    require(n <= count_);
    count_ -= n;
  }

  Element& operator[](std::size_t index) {
    require(index < count_);
    return storage_[(head_ + index) % capacity_];
  }
  const Element& operator[](std::size_t index) const {
    require(index < count_);
    return storage_[(head_ + index) % capacity_];
  }
  Element& newest() { return (*this)[count_ - 1]; }
  const Element& newest() const { return (*this)[count_ - 1]; }

  // The first logical index whose element satisfies `predicate`, by bisection; the predicate
  // must be false for a prefix and true for the rest. count() when it never holds.
  template <class Predicate>
  std::size_t partitionPoint(Predicate&& predicate) const {
    std::size_t lo = 0;
    std::size_t hi = count_;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (predicate((*this)[mid])) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }

  // Hands the elements of the logical range [lower, upper) to `body` as one or two contiguous
  // spans of the storage, oldest first, without copying them.
  template <class Body>
  void withContiguousRuns(std::size_t lower, std::size_t upper, Body&& body) const {
    require(lower <= upper && upper <= count_);
    const std::size_t length = upper - lower;
    if (length == 0) return;
    const std::size_t start = (head_ + lower) % capacity_;
    const std::size_t first = std::min(capacity_ - start, length);
    body(std::span<const Element>(storage_.data() + start, first));
    if (first < length) body(std::span<const Element>(storage_.data(), length - first));
  }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, count_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }

  // Equal capacities and equal live elements in logical order; where they sit does not matter.
  friend bool operator==(const RingBuffer& a, const RingBuffer& b) {
    if (a.capacity_ != b.capacity_ || a.count_ != b.count_) return false;
    for (std::size_t i = 0; i < a.count_; ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

  template <bool Const>
  class BasicIterator {
   public:
    using Ring = std::conditional_t<Const, const RingBuffer, RingBuffer>;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Element;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const Element&, Element&>;
    using pointer = std::conditional_t<Const, const Element*, Element*>;

    BasicIterator() = default;
    BasicIterator(Ring* ring, std::size_t index) : ring_(ring), index_(index) {}
    operator BasicIterator<true>() const { return {ring_, index_}; }

    reference operator*() const { return (*ring_)[index_]; }
    pointer operator->() const { return &(*ring_)[index_]; }
    reference operator[](difference_type n) const { return (*ring_)[offset(n)]; }
    BasicIterator& operator++() { ++index_; return *this; }
    BasicIterator operator++(int) { auto copy = *this; ++index_; return copy; }
    BasicIterator& operator--() { --index_; return *this; }
    BasicIterator operator--(int) { auto copy = *this; --index_; return copy; }
    BasicIterator& operator+=(difference_type n) { index_ = offset(n); return *this; }
    BasicIterator& operator-=(difference_type n) { index_ = offset(-n); return *this; }
    friend BasicIterator operator+(BasicIterator it, difference_type n) { return it += n; }
    friend BasicIterator operator+(difference_type n, BasicIterator it) { return it += n; }
    friend BasicIterator operator-(BasicIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const BasicIterator& a, const BasicIterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const BasicIterator& a, const BasicIterator& b) {
      return a.index_ == b.index_;
    }
    friend auto operator<=>(const BasicIterator& a, const BasicIterator& b) {
      return a.index_ <=> b.index_;
    }

   private:
    std::size_t offset(difference_type n) const {
      return static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
    }
    Ring* ring_ = nullptr;
    std::size_t index_ = 0;
  };

 private:
  // The ring's limits are kept by every caller; breaking one is a programming error.
  static void require(bool condition) {
    if (!condition) std::abort();
  }

  std::size_t capacity_;
  std::vector<Element> storage_;
  std::size_t head_ = 0;   // storage position of the oldest element
  std::size_t count_ = 0;  // live elements
};

}  // namespace vorbel
