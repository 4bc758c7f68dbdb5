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

const void* EnvironmentValues::find(const void* key) const {
  if (!custom_) return nullptr;
  for (const auto& e : *custom_)
    if (e.key == key) return e.value.get();
  return nullptr;
}

void EnvironmentValues::put(const void* key, std::shared_ptr<const void> value, EqualFn equal) {
  auto next = custom_ ? std::make_shared<std::vector<Entry>>(*custom_) : std::make_shared<std::vector<Entry>>();
  auto it = std::find_if(next->begin(), next->end(), [&](const Entry& e) { return e.key == key; });
  if (it != next->end())
    *it = {key, std::move(value), equal};
  else
    next->push_back({key, std::move(value), equal});
  custom_ = std::move(next);
}

bool EnvironmentValues::operator==(const EnvironmentValues& o) const {
  bool plain = colorScheme == o.colorScheme && locale == o.locale && calendar == o.calendar &&
               timeZone == o.timeZone && reduceMotion == o.reduceMotion && isEnabled == o.isEnabled && focusEffect == o.focusEffect &&
               displayScale == o.displayScale && font == o.font && foregroundStyle == o.foregroundStyle &&
               lineLimit == o.lineLimit && truncationMode == o.truncationMode &&
               minimumScaleFactor == o.minimumScaleFactor && tracking == o.tracking &&
               monospacedDigit == o.monospacedDigit && multilineTextAlignment == o.multilineTextAlignment &&
               imageScale == o.imageScale;
  if (!plain) return false;
  if (custom_ == o.custom_) return true;
  size_t n = custom_ ? custom_->size() : 0, m = o.custom_ ? o.custom_->size() : 0;
  if (n != m) return false;
  for (size_t i = 0; i < n; ++i) {
    const Entry& a = (*custom_)[i];
    auto it = std::find_if(o.custom_->begin(), o.custom_->end(), [&](const Entry& e) { return e.key == a.key; });
    if (it == o.custom_->end()) return false;
    if (a.value == it->value) continue;
    if (!a.equal || !a.equal(a.value.get(), it->value.get())) return false;
  }
  return true;
}

}  // namespace vorbel
