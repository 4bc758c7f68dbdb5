#pragma once
// SnapshotHandle: a machine's snapshot, or none, shared by every copy of what holds it. A card,
// its sections and each of its tiles keep a copy of their machine's row, made anew every sample:
// with the snapshot held by value each copy duplicated its lists of processes, cores, models and
// runners. Reads go to the one shared value; `edit` gives a value of this handle's own first.
// Equal handles are found equal without comparing the readings when they share the value.
#include <memory>
#include <optional>

#include "ZidedezUzar/Snapshot/MetricsSnapshot.h"

namespace vorbel {

class SnapshotHandle {
 public:
  SnapshotHandle() = default;
  SnapshotHandle(std::nullopt_t) {}
  SnapshotHandle(MetricsSnapshot snapshot) : shared_(std::make_shared<MetricsSnapshot>(std::move(snapshot))) {}
  SnapshotHandle(std::optional<MetricsSnapshot> snapshot) {
    if (snapshot) shared_ = std::make_shared<MetricsSnapshot>(std::move(*snapshot));
  }

  bool has_value() const { return shared_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  // Reading one that holds none throws std::bad_optional_access, as `std::optional::value` does.
  const MetricsSnapshot& value() const {
    if (!shared_) throw std::bad_optional_access();
    return *shared_;
  }
  const MetricsSnapshot& operator*() const { return *shared_; }
  const MetricsSnapshot* operator->() const { return shared_.get(); }
  // The snapshot as a plain value, copied.
  std::optional<MetricsSnapshot> copied() const {
    return shared_ ? std::optional<MetricsSnapshot>(*shared_) : std::nullopt;
  }

  // The snapshot to change: other holders keep the one they share. Holds one (empty) if none.
  MetricsSnapshot& edit() {
    if (!shared_) {
      shared_ = std::make_shared<MetricsSnapshot>();
    } else if (shared_.use_count() > 1) {
      shared_ = std::make_shared<MetricsSnapshot>(*shared_);
    }
    return *shared_;
  }
  void reset() { shared_.reset(); }

  bool operator==(const SnapshotHandle& other) const {
    if (shared_ == other.shared_) return true;
    return shared_ && other.shared_ && *shared_ == *other.shared_;
  }
  bool operator==(const MetricsSnapshot& snapshot) const { return shared_ && *shared_ == snapshot; }
  bool operator==(std::nullopt_t) const { return !shared_; }

 private:
  std::shared_ptr<MetricsSnapshot> shared_;  // never changed while another handle holds it
};

}  // namespace vorbel
