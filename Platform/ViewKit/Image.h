#pragma once
// Images of symbols by name. System symbol names are drawn from the Material Icons font;
// names beginning "custom." from our own SVG files (ResourceDirectory.h). A symbol takes its size and weight from
// the environment's font and its colour from the foreground style. An unknown name draws
// nothing, takes no space and is logged once.
#include "Platform/ViewKit/View.h"

#include <string>
#include <string_view>

namespace vorbel {

inline constexpr std::string_view kCustomSymbolPrefix = "custom.";

struct ImageSource {
  std::string name;
  bool custom = false;
  bool resizable = false;
  bool operator==(const ImageSource&) const = default;
};

class Image : public View {
 public:
  // A system symbol (never a custom file, whatever the name).
  static Image systemName(std::string name);
  // A custom symbol when the name begins "custom." (case-sensitive), else a system symbol.
  static Image symbol(std::string name);

  const ImageSource& source() const { return source_; }
  // Stretches to the size offered instead of keeping the symbol's own size.
  Image resizable() const;

 private:
  explicit Image(ImageSource source);
  ImageSource source_;
};

// Whether a symbol name can be drawn: a known system name, or a custom file that exists.
bool symbolExists(const std::string& name);

}  // namespace vorbel
