#pragma once
// Where a kept picture is made: of what is met again at a later frame. What changes at every
// frame (a bar on its way) is met once; noted in a map, each such meeting allocated a node and
// let it go, and the map was emptied whole once full. A table of fixed size notes each key in
// one of a few slots from where its hash lands instead, in the place of the one met longest ago
// when they are taken: a key pushed out is only met anew, and pictured a frame later.
#include <cstddef>
#include <vector>

namespace vorbel {

template <class Key, class Hash, std::size_t Slots = 1024, std::size_t Ways = 4>
class FrameSightings {
 public:
  // Whether `key` was met at a frame before `time`, and is then forgotten; else it is noted as
  // met at `time` (or kept as met at the earlier time it was met in the same frame).
  bool metBefore(const Key& key, double time) {
    if (slots_.empty()) slots_.resize(Slots);
    const std::size_t first = Hash{}(key) % Slots;
    Slot* place = nullptr;
    for (std::size_t i = 0; i < Ways; ++i) {
      Slot& slot = slots_[(first + i) % Slots];
      if (slot.used && slot.key == key) {
        if (slot.time == time) return false;
        slot.used = false;
        return true;
      }
      if (!place || (place->used && (!slot.used || slot.time < place->time))) place = &slot;
    }
    *place = {true, key, time};
    return false;
  }
  void clear() { slots_ = {}; }

 private:
  struct Slot {
    bool used = false;
    Key key{};
    double time = 0;
  };
  std::vector<Slot> slots_;
};

}  // namespace vorbel
