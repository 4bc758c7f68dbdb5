#pragma once
// Text: a string drawn in the system font (or one of its designs). Always plain: nothing in
// the string is read as markup. Font, colour, line limit, truncation and scaling come from the
// environment unless the text sets its own font, colour or tracking.
#include "Platform/ViewKit/View.h"

#include <optional>
#include <string>

namespace vorbel {

struct TextAttributes {
  std::string content;
  std::optional<Font> font;
  std::optional<FontWeight> weight;
  std::optional<ShapeStyle> style;
  std::optional<double> tracking;
  bool monospacedDigit = false;
  bool operator==(const TextAttributes&) const = default;
};

class Text : public View {
 public:
  explicit Text(std::string content);
  explicit Text(const char* content) : Text(std::string(content)) {}
  explicit Text(TextAttributes attributes);

  const TextAttributes& attributes() const { return attributes_; }
  const std::string& string() const { return attributes_.content; }

  Text font(Font font) const;
  Text fontWeight(FontWeight weight) const;
  Text foregroundStyle(ShapeStyle style) const;
  Text foregroundColor(Color color) const { return foregroundStyle(color); }
  Text tracking(double points) const;
  Text monospacedDigit() const;

 private:
  TextAttributes attributes_;
};

}  // namespace vorbel
