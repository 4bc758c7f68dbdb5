/*
 * Turns attributed text pieces into one laid-out paragraph, and measures, draws and describes it
 * for accessibility. The pieces live in the view's node; a modifier copies them, changes the copy
 * and builds a new Text around it. For layout the node resolves its pieces against the environment
 * into styled spans, and keeps the resulting layouts in its scratch, by proposal, where sizing,
 * baselines and drawing find them. Brushes are made apart from the layout, while drawing, so a new
 * colour needs no new line breaking.
 */
#include "Platform/ViewKit/Text.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/ResolvedText.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Internal/ViewNode.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vorbel {

// The piece's font replaces the environment's as a whole, and the weight is then laid over
// whichever of them was taken, so the weight has to come second. Monospaced digits are switched on
// by the font, the piece or the environment; none of them can switch off what another asked for.
ResolvedText resolveText(const TextAttributes& a, const EnvironmentValues& env) {
  ResolvedText r;
  r.style.font = a.font.value_or(env.font);
  if (a.weight) r.style.font.weight = *a.weight;
  r.style.font.monospacedDigits = r.style.font.monospacedDigits || a.monospacedDigit || env.monospacedDigit;
  r.style.tracking = a.tracking.value_or(env.tracking);
  r.options = textOptions(env);
  return r;
}

TextOptions textOptions(const EnvironmentValues& env) {
  return {env.lineLimit, env.truncationMode, env.minimumScaleFactor};
}

ResolvedPieces resolvePieces(const std::vector<TextAttributes>& pieces, const EnvironmentValues& env) {
  ResolvedPieces out;
  for (const TextAttributes& a : pieces) {
    ResolvedText r = resolveText(a, env);
    out.spans.push_back({a.content, r.style});
    // The options depend on the environment alone, so it does not matter which piece writes them
    // last.
    out.options = r.options;
  }
  return out;
}

// Gives one brush for each piece, in the order of the spans from resolvePieces. All of them are
// resolved against the same bounds, the whole text's, and not against the piece's own part of it.
std::vector<QBrush> pieceBrushes(const std::vector<TextAttributes>& pieces, const Rect& bounds,
                                 const EnvironmentValues& env) {
  std::vector<QBrush> brushes;
  for (const TextAttributes& a : pieces)
    brushes.push_back(toQBrush(a.style ? *a.style : env.foregroundStyle.value_or(ShapeStyle(env.primaryColor())), bounds, env));
  return brushes;
}

namespace {

// A list of one piece, moved in: a braced list would copy the piece, its string and all.
std::vector<TextAttributes> onePiece(TextAttributes piece) {
  std::vector<TextAttributes> pieces;
  pieces.push_back(std::move(piece));
  return pieces;
}

std::string joined(const std::vector<TextAttributes>& pieces) {
  std::string s;
  for (const TextAttributes& a : pieces) s += a.content;
  return s;
}

class TextNode final : public ViewNode {
 public:
  explicit TextNode(std::vector<TextAttributes> pieces) : pieces_(std::move(pieces)) {}
  const std::vector<TextAttributes>& pieces() const { return pieces_; }
  bool equals(const ViewNode& o) const override { return pieces_ == static_cast<const TextNode&>(o).pieces_; }
  // A piece's style (its colour or gradient) does not size it.
  bool laysOutAlike(const ViewNode& o) const override {
    const auto& before = static_cast<const TextNode&>(o).pieces_;
    // Given both ends of both lists, the comparison fails when the numbers of pieces differ. The
    // left piece is taken by value, so its style can be overwritten with the other's without
    // touching this node.
    return std::equal(pieces_.begin(), pieces_.end(), before.begin(), before.end(),
                      [](TextAttributes a, const TextAttributes& b) {
                        a.style = b.style;
                        return a == b;
                      });
  }

  Size sizeThatFits(Node& node, ProposedSize p) const override { return layout(node, p).size; }
  std::optional<double> baseline(Node& node, ProposedSize p, bool last) const override {
    const TextLayout& l = layout(node, p);
    // A text without lines has no baseline to offer; verticalGuide then falls back to the bottom
    // edge.
    if (l.lines.empty()) return std::nullopt;
    const TextLine& line = last ? l.lines.back() : l.lines.front();
    return line.top + line.ascent;
  }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }
  void draw(const Node& node, DrawContext& cx) const override {
    // The layout is looked up by the proposal the node was placed with, not by its snapped frame,
    // so the lines drawn are the lines measured. The cast is needed because a layout no longer in
    // the cache is made and added here.
    const TextLayout& l = layout(const_cast<Node&>(node), node.placedProposal);
    // Lines are set from the exact top, their baselines snapped on their own.
    Rect at{{node.frame.minX(), node.exactFrame.minY()}, node.frame.size};
    drawText(*cx.painter, l, at, node.env->multilineTextAlignment, pieceBrushes(pieces_, node.frame, *node.env),
             node.env->displayScale);
  }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    std::string label = joined(pieces_);
    if (label.empty()) return;
    AccessibilityNode e;
    e.label = std::move(label);
    e.traits = AccessibilityTrait::isStaticText;
    e.frame = node.frame;
    out.push_back(std::move(e));
  }

 private:
  // The layouts of the latest proposals; proposals that lay out alike (the ideal width and wider
  // ones) share one, so measuring at several and drawing at one lays the text out once.
  struct Cache {
    std::vector<std::pair<ProposedSize, std::shared_ptr<const TextLayout>>> layouts;
    // The newest layout goes to the back, where layout() picks it up; the seventh pushes out the
    // oldest.
    void add(ProposedSize p, std::shared_ptr<const TextLayout> l) {
      if (layouts.size() >= 6) layouts.erase(layouts.begin());
      layouts.emplace_back(p, std::move(l));
    }
  };
  // The reference lasts while the cache or another owner holds the layout, so read it before
  // asking for further proposals. Entries do not note the pieces or environment they were made
  // from: Node::clearLayoutCache has to drop the scratch when either changes.
  const TextLayout& layout(Node& node, ProposedSize p) const {
    if (!node.scratch) node.scratch = std::make_shared<Cache>();
    auto& cache = *static_cast<Cache*>(node.scratch.get());
    for (const auto& [proposal, l] : cache.layouts)
      if (proposal == p) return *l;
    const TextOptions options = textOptions(*node.env);
    for (const auto& [proposal, l] : cache.layouts) {
      if (!layoutServes(*l, options, p)) continue;
      std::shared_ptr<const TextLayout> shared = l;  // kept past a full cache's erasing
      cache.add(p, shared);
      return *shared;
    }
    ResolvedPieces r = resolvePieces(pieces_, *node.env);
    cache.add(p, sharedLayout(r.spans, r.options, p));
    return *cache.layouts.back().second;
  }
  std::vector<TextAttributes> pieces_;
};

}  // namespace

Text::Text(std::string content) : Text(TextAttributes{std::move(content), {}, {}, {}, {}, false}) {}
Text::Text(TextAttributes attributes) : Text(onePiece(std::move(attributes))) {}
// The base is built first and takes the pieces, so the joined string is read back from the node
// and not from the moved-from argument.
Text::Text(std::vector<TextAttributes> pieces)
    : View(std::make_shared<TextNode>(std::move(pieces))), string_(joined(this->pieces())) {}

const std::vector<TextAttributes>& Text::pieces() const { return static_cast<const TextNode&>(*node()).pieces(); }

Text operator+(const Text& a, const Text& b) {
  std::vector<TextAttributes> pieces = a.pieces();
  pieces.insert(pieces.end(), b.pieces().begin(), b.pieces().end());
  return Text(std::move(pieces));
}

// On one piece the modifier sets the style; on joined pieces it fills in where a piece has none.
template <class M>
Text Text::with(std::optional<M> TextAttributes::*field, M value) const {
  std::vector<TextAttributes> pieces = this->pieces();
  // On a single piece the later call wins: font(a).font(b) ends with b. On joined pieces a font
  // already set stays.
  for (TextAttributes& a : pieces)
    if (pieces.size() == 1 || !(a.*field)) a.*field = value;
  return Text(std::move(pieces));
}

Text Text::font(Font f) const { return with(&TextAttributes::font, f); }
Text Text::fontWeight(FontWeight w) const { return with(&TextAttributes::weight, w); }
Text Text::foregroundStyle(ShapeStyle s) const { return with(&TextAttributes::style, std::move(s)); }
Text Text::tracking(double t) const { return with(&TextAttributes::tracking, t); }
Text Text::monospacedDigit() const {
  std::vector<TextAttributes> pieces = this->pieces();
  // A plain flag cannot tell unset from off, so it is set on every piece instead of going through
  // with().
  for (TextAttributes& a : pieces) a.monospacedDigit = true;
  return Text(std::move(pieces));
}

}  // namespace vorbel
