#pragma once
// Tells when the application's palette changes while the app runs: the platform theme switched
// between light and dark, or its colours changed. Lives on the main thread.
#include <functional>
#include <memory>

namespace vorbel {

class PaletteWatch {
 public:
  explicit PaletteWatch(std::function<void()> onChange);
  ~PaletteWatch();
  PaletteWatch(const PaletteWatch&) = delete;
  PaletteWatch& operator=(const PaletteWatch&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace vorbel
