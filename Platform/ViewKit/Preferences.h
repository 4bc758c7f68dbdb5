#pragma once
// Preferences: values views hand up to their ancestors, gathered in view-tree order.
//
//   struct FocusStopsKey {
//     using Value = std::vector<std::string>;
//     static Value defaultValue() { return {}; }
//     static void reduce(Value& value, Value next) { value.insert(value.end(), next.begin(), next.end()); }
//   };
//   row.preference<FocusStopsKey>({"a"});
//   page.onPreferenceChange<FocusStopsKey>([&](const auto& stops) { navigation.focusStops = stops; });
//
// The action runs after a layout whose gathered value differs from the one last delivered
// (and once when the reader appears), so an unchanged list is not delivered again.
#include "Platform/ViewKit/View.h"

#include <concepts>
#include <memory>

namespace vorbel {

namespace detail {
struct PreferenceOps {
  const void* tag;
  std::shared_ptr<void> (*makeDefault)();
  void (*reduce)(void* value, const void* next);
  bool (*equal)(const void* a, const void* b);  // null: never equal
};
View makePreference(const View& content, const PreferenceOps& ops, std::shared_ptr<const void> value);
View makePreferenceReader(const View& content, const PreferenceOps& ops, std::function<void(const void*)> action);

template <class Key>
const PreferenceOps& preferenceOps() {
  using V = typename Key::Value;
  static const char tag = 0;
  static const PreferenceOps ops{
      &tag, [] { return std::shared_ptr<void>(std::make_shared<V>(Key::defaultValue())); },
      [](void* value, const void* next) { Key::reduce(*static_cast<V*>(value), *static_cast<const V*>(next)); },
      [] {
        if constexpr (std::equality_comparable<V>) {
          return +[](const void* a, const void* b) { return *static_cast<const V*>(a) == *static_cast<const V*>(b); };
        } else {
          return static_cast<bool (*)(const void*, const void*)>(nullptr);
        }
      }()};
  return ops;
}
}  // namespace detail

template <class Key>
View View::preference(typename Key::Value value) const {
  return detail::makePreference(*this, detail::preferenceOps<Key>(),
                                std::make_shared<const typename Key::Value>(std::move(value)));
}

template <class Key>
View View::onPreferenceChange(std::function<void(const typename Key::Value&)> action) const {
  return detail::makePreferenceReader(*this, detail::preferenceOps<Key>(), [action = std::move(action)](const void* v) {
    action(*static_cast<const typename Key::Value*>(v));
  });
}

}  // namespace vorbel
