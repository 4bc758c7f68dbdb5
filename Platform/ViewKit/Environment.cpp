/*
 * Resolves the foreground colour and stores and compares environment values. Custom values are
 * keyed entries in a vector behind a shared pointer; a write replaces that vector with an altered
 * copy, so a comparison can stop early when both sides hold the same pointer. Otherwise entries
 * are compared one by one, and the result tells a drawn difference from one that only bodies read.
 */
#include "Platform/ViewKit/Environment.h"

#include <algorithm>

namespace vorbel {

Color EnvironmentValues::resolvedForeground() const {
  if (foregroundStyle) {
    if (auto* c = std::get_if<Color>(&foregroundStyle->value)) return *c;
    // A gradient is reduced to its first stop's colour; one without stops falls through to the
    // primary colour, since front() needs an element.
    if (auto* g = std::get_if<LinearGradient>(&foregroundStyle->value); g && !g->gradient.stops.empty())
      return g->gradient.stops.front().color;
  }
  return primaryColor();
}

const EnvironmentValues::Entry* EnvironmentValues::entry(const void* key) const {
  if (!custom_) return nullptr;
  for (const auto& e : *custom_)
    if (e.key == key) return &e;
  return nullptr;
}

const void* EnvironmentValues::find(const void* key) const {
  const Entry* e = entry(key);
  return e ? e->value.get() : nullptr;
}

// Two absent entries match, an absent and a present one don't. Without an `equal` function, only
// the very same stored object counts as unchanged.
bool EnvironmentValues::sameValue(const Entry* a, const Entry* b) {
  if (!a || !b) return a == b;
  return a->value == b->value || (a->equal && a->equal(a->value.get(), b->value.get()));
}

void EnvironmentValues::put(const void* key, std::shared_ptr<const void> value, EqualFn equal, bool drawn) {
  // Copied before the change, so whoever still holds the old vector keeps its values.
  auto next = custom_ ? std::make_shared<std::vector<Entry>>(*custom_) : std::make_shared<std::vector<Entry>>();
  auto it = std::find_if(next->begin(), next->end(), [&](const Entry& e) { return e.key == key; });
  // Replacing in place keeps the key's position, which lets difference() match by index.
  if (it != next->end())
    *it = {key, std::move(value), equal, drawn};
  else
    next->push_back({key, std::move(value), equal, drawn});
  custom_ = std::move(next);
}

bool EnvironmentValues::samePlainValues(const EnvironmentValues& o) const {
  return colorScheme == o.colorScheme && locale == o.locale && calendar == o.calendar && timeZone == o.timeZone &&
         reduceMotion == o.reduceMotion && isEnabled == o.isEnabled && focusEffect == o.focusEffect &&
         displayScale == o.displayScale && font == o.font && foregroundStyle == o.foregroundStyle &&
         lineLimit == o.lineLimit && truncationMode == o.truncationMode && minimumScaleFactor == o.minimumScaleFactor &&
         tracking == o.tracking && monospacedDigit == o.monospacedDigit &&
         multilineTextAlignment == o.multilineTextAlignment && imageScale == o.imageScale;
}

// One pass over the keys: values handed down a tree keep their keys in the order they were
// set, so entries are matched by position and looked up only where the orders part.
EnvironmentValues::Difference EnvironmentValues::difference(const EnvironmentValues& o) const {
  if (!samePlainValues(o)) return Difference::drawn;
  if (custom_ == o.custom_) return Difference::none;
  static const std::vector<Entry> none;
  const std::vector<Entry>& mine = custom_ ? *custom_ : none;
  const std::vector<Entry>& theirs = o.custom_ ? *o.custom_ : none;
  Difference found = Difference::none;
  auto note = [&](const Entry& e) {
    if (e.drawn) return false;  // a drawn key differs: nothing more to learn
    found = Difference::onlyBodiesRead;
    return true;
  };
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const Entry& a = mine[i];
    // With keys A, B here and A, C, B there, A matches at index 0, while B meets C at index 1 and
    // is looked up.
    const Entry* b = i < theirs.size() && theirs[i].key == a.key ? &theirs[i] : o.entry(a.key);
    if (!sameValue(&a, b) && !note(a)) return Difference::drawn;
  }
  // Keys only they have.
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const Entry& b = theirs[i];
    // Shared keys were compared in the first loop, so only the missing ones are noted.
    const bool shared = (i < mine.size() && mine[i].key == b.key) || entry(b.key);
    if (!shared && !note(b)) return Difference::drawn;
  }
  return found;
}

SharedEnvironment::SharedEnvironment() {
  // Built once; each default-constructed SharedEnvironment points at this one instance.
  static const auto defaults = std::make_shared<const EnvironmentValues>();
  values_ = defaults;
}

bool EnvironmentValues::differsIn(const EnvironmentValues& o, const std::vector<const void*>& keys) const {
  // A key set on neither side counts as the same.
  for (const void* key : keys)
    if (!sameValue(entry(key), o.entry(key))) return true;
  return false;
}

}  // namespace vorbel
