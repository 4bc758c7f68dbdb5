#pragma once
// Text: a string drawn in the system font (or one of its designs). Always plain: nothing in
// the string is read as markup. Font, colour, line limit, truncation and scaling come from the
// environment unless the text sets its own font, colour or tracking.
//
// Texts join with +, each piece keeping its own style, into one paragraph that wraps and
// truncates as a whole, its pieces on shared baselines:
//   Text("42").font(Font::system(26, FontWeight::semibold)).monospacedDigit() +
//       Text(" rpm").font(Font::system(12)).foregroundStyle(Color::secondaryLabel())
// A modifier on a joined text styles the pieces that do not set that style themselves.
#include "Platform/ViewKit/View.h"

#include <optional>
#include <string>
#include <vector>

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

  // The first piece's attributes (the only piece, unless texts were joined).
  const TextAttributes& attributes() const { return pieces().front(); }
  // The pieces joined with +, in order, each with its own attributes (kept by the text's
  // description alone: each modifier of a chain copies them once).
  const std::vector<TextAttributes>& pieces() const;
  // The whole text.
  const std::string& string() const { return string_; }

  Text font(Font font) const;
  Text fontWeight(FontWeight weight) const;
  Text foregroundStyle(ShapeStyle style) const;
  Text foregroundColor(Color color) const { return foregroundStyle(color); }
  Text tracking(double points) const;
  Text monospacedDigit() const;

  friend Text operator+(const Text& a, const Text& b);

 private:
  explicit Text(std::vector<TextAttributes> pieces);
  template <class M>
  Text with(std::optional<M> TextAttributes::*field, M value) const;
  std::string string_;
};

}  // namespace vorbel
