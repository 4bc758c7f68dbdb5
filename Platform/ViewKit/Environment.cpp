#include "Platform/ViewKit/Environment.h"

#include <algorithm>

namespace vorbel {

Color EnvironmentValues::resolvedForeground() const {
  if (foregroundStyle) {
    if (auto* c = std::get_if<Color>(&foregroundStyle->value)) return *c;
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

bool EnvironmentValues::sameValue(const Entry* a, const Entry* b) {
  if (!a || !b) return a == b;
  return a->value == b->value || (a->equal && a->equal(a->value.get(), b->value.get()));
}

void EnvironmentValues::put(const void* key, std::shared_ptr<const void> value, EqualFn equal, bool drawn) {
  auto next = custom_ ? std::make_shared<std::vector<Entry>>(*custom_) : std::make_shared<std::vector<Entry>>();
  auto it = std::find_if(next->begin(), next->end(), [&](const Entry& e) { return e.key == key; });
  if (it != next->end())
    *it = {key, std::move(value), equal, drawn};
  else
    next->push_back({key, std::move(value), equal, drawn});
  custom_ = std::move(next);
}

bool EnvironmentValues::same(const EnvironmentValues& o, bool undrawnToo) const {
  bool plain = colorScheme == o.colorScheme && locale == o.locale && calendar == o.calendar &&
               timeZone == o.timeZone && reduceMotion == o.reduceMotion && isEnabled == o.isEnabled && focusEffect == o.focusEffect &&
               displayScale == o.displayScale && font == o.font && foregroundStyle == o.foregroundStyle &&
               lineLimit == o.lineLimit && truncationMode == o.truncationMode &&
               minimumScaleFactor == o.minimumScaleFactor && tracking == o.tracking &&
               monospacedDigit == o.monospacedDigit && multilineTextAlignment == o.multilineTextAlignment &&
               imageScale == o.imageScale;
  if (!plain) return false;
  if (custom_ == o.custom_) return true;
  static const std::vector<Entry> none;
  const std::vector<Entry>& mine = custom_ ? *custom_ : none;
  const std::vector<Entry>& theirs = o.custom_ ? *o.custom_ : none;
  auto counted = [&](const Entry& e) { return undrawnToo || e.drawn; };
  if (std::count_if(mine.begin(), mine.end(), counted) != std::count_if(theirs.begin(), theirs.end(), counted)) return false;
  for (const Entry& a : mine)
    if (counted(a) && !sameValue(&a, o.entry(a.key))) return false;
  return true;
}

bool EnvironmentValues::differsIn(const EnvironmentValues& o, const std::vector<const void*>& keys) const {
  for (const void* key : keys)
    if (!sameValue(entry(key), o.entry(key))) return true;
  return false;
}

}  // namespace vorbel
