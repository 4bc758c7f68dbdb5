#pragma once
// Observation: models that views follow derive from Observable and keep their followed state
// in Observed<T> members. withObservationTracking runs a function, records which observed
// members it read, and calls onChange once, the first time one of them changes afterwards.
// A plain set that leaves the value equal notifies nobody.
#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorbel {

namespace observation_detail {

struct Tracker {
  explicit Tracker(std::function<void()> onChange) : onChange(std::move(onChange)) {}
  void fire() {
    if (!fired.exchange(true)) onChange();
  }
  std::function<void()> onChange;
  std::atomic<bool> fired{false};
};

class ObservationRegistrar;

struct Access {
  ObservationRegistrar* registrar;
  const void* key;
};

// The reads recorded by the innermost withObservationTracking on this thread, if any.
std::vector<Access>* currentAccessList();
void pushAccessList(std::vector<Access>* list);
void popAccessList();
void registerTracker(const std::vector<Access>& accesses, const std::shared_ptr<Tracker>& tracker);

class ObservationRegistrar {
 public:
  ObservationRegistrar() = default;
  ObservationRegistrar(const ObservationRegistrar&) = delete;
  ObservationRegistrar& operator=(const ObservationRegistrar&) = delete;

  void access(const void* key) {
    if (auto* list = currentAccessList()) list->push_back({this, key});
  }
  void didChange(const void* key);
  void addTracker(const void* key, std::shared_ptr<Tracker> tracker);

 private:
  std::mutex mutex_;
  std::unordered_map<const void*, std::vector<std::shared_ptr<Tracker>>> trackers_;
};

}  // namespace observation_detail

class Observable {
 public:
  Observable() = default;
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

 protected:
  observation_detail::ObservationRegistrar& registrar() const { return registrar_; }

 private:
  mutable observation_detail::ObservationRegistrar registrar_;
};

// A followed member of an Observable; construct it with the owner's registrar():
//   Observed<int> count{registrar(), 0};
template <class T>
class Observed {
 public:
  explicit Observed(observation_detail::ObservationRegistrar& registrar, T initial = T{})
      : registrar_(&registrar), value_(std::move(initial)) {}
  Observed(const Observed&) = delete;
  Observed& operator=(const Observed&) = delete;

  const T& get() const {
    registrar_->access(this);
    return value_;
  }
  operator const T&() const { return get(); }

  // Notifies only when the new value differs.
  void set(T value)
    requires std::equality_comparable<T>
  {
    if (value_ == value) return;
    value_ = std::move(value);
    registrar_->didChange(this);
  }
  Observed& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  // Changes the value in place; always notifies.
  template <class Change>
  void modify(Change&& change) {
    std::forward<Change>(change)(value_);
    registrar_->didChange(this);
  }

 private:
  observation_detail::ObservationRegistrar* registrar_;
  T value_;
};

namespace observation_detail {

// Records the reads on this thread while it is open.
class AccessScope {
 public:
  explicit AccessScope(std::vector<Access>* list) { pushAccessList(list); }
  ~AccessScope() { close(); }
  void close() {
    if (open_) popAccessList();
    open_ = false;
  }

 private:
  bool open_ = true;
};

}  // namespace observation_detail

// Runs `apply` and returns its result; `onChange` runs once, on the thread that makes the
// change, after the first change of any observed member that `apply` read.
template <class Apply>
auto withObservationTracking(Apply&& apply, std::function<void()> onChange) {
  using namespace observation_detail;
  std::vector<Access> accesses;
  AccessScope scope(&accesses);
  auto follow = [&] {
    scope.close();
    if (!accesses.empty()) registerTracker(accesses, std::make_shared<Tracker>(std::move(onChange)));
  };
  if constexpr (std::is_void_v<std::invoke_result_t<Apply>>) {
    std::forward<Apply>(apply)();
    follow();
  } else {
    auto result = std::forward<Apply>(apply)();
    follow();
    return result;
  }
}

}  // namespace vorbel
