#include "Platform/ViewKit/Text.h"

#include "Platform/ViewKit/Internal/Drawing.h"
#include "Platform/ViewKit/Internal/ResolvedText.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Internal/ViewNode.h"

#include <vector>

namespace vorbel {


ResolvedText resolveText(const TextAttributes& a, const EnvironmentValues& env) {
  ResolvedText r;
  r.style.font = a.font.value_or(env.font);
  if (a.weight) r.style.font.weight = *a.weight;
  r.style.font.monospacedDigits = r.style.font.monospacedDigits || a.monospacedDigit || env.monospacedDigit;
  r.style.tracking = a.tracking.value_or(env.tracking);
  r.options.lineLimit = env.lineLimit;
  r.options.truncation = env.truncationMode;
  r.options.minimumScaleFactor = env.minimumScaleFactor;
  return r;
}

namespace {

class TextNode final : public ViewNode {
 public:
  explicit TextNode(TextAttributes a) : attributes_(std::move(a)) {}
  bool equals(const ViewNode& o) const override { return attributes_ == static_cast<const TextNode&>(o).attributes_; }

  Size sizeThatFits(Node& node, ProposedSize p) const override { return layout(node, p).size; }
  std::optional<double> baseline(Node& node, ProposedSize p, bool last) const override {
    const TextLayout& l = layout(node, p);
    if (l.lines.empty()) return std::nullopt;
    return l.ascent + (last ? l.lineHeight * double(l.lines.size() - 1) : 0);
  }
  bool hitsSelf(const Node& node, Point p) const override { return node.frame.contains(p); }
  void draw(const Node& node, DrawContext& cx) const override {
    const TextLayout& l = layout(const_cast<Node&>(node), node.placedProposal);
    ShapeStyle style = attributes_.style ? *attributes_.style : node.env.foregroundStyle.value_or(ShapeStyle(node.env.primaryColor()));
    drawText(*cx.painter, l, node.frame, node.env.multilineTextAlignment,
             toQBrush(style, node.frame, node.env));
  }
  void accessibility(const Node& node, std::vector<AccessibilityNode>& out) const override {
    if (attributes_.content.empty()) return;
    AccessibilityNode e;
    e.label = attributes_.content;
    e.traits = AccessibilityTrait::isStaticText;
    e.frame = node.frame;
    out.push_back(std::move(e));
  }

 private:
  struct Cache {
    std::vector<std::pair<ProposedSize, TextLayout>> layouts;
  };
  const TextLayout& layout(Node& node, ProposedSize p) const {
    if (!node.scratch) node.scratch = std::make_shared<Cache>();
    auto& cache = *static_cast<Cache*>(node.scratch.get());
    for (const auto& [proposal, l] : cache.layouts)
      if (proposal == p) return l;
    ResolvedText r = resolveText(attributes_, node.env);
    if (cache.layouts.size() >= 6) cache.layouts.erase(cache.layouts.begin());
    cache.layouts.emplace_back(p, layoutText(attributes_.content, r.style, r.options, p));
    return cache.layouts.back().second;
  }
  TextAttributes attributes_;
};

}  // namespace

Text::Text(std::string content) : Text(TextAttributes{std::move(content), {}, {}, {}, {}, false}) {}
Text::Text(TextAttributes attributes) : View(std::make_shared<TextNode>(attributes)), attributes_(std::move(attributes)) {}

Text Text::font(Font f) const {
  TextAttributes a = attributes_;
  a.font = f;
  return Text(std::move(a));
}
Text Text::fontWeight(FontWeight w) const {
  TextAttributes a = attributes_;
  a.weight = w;
  return Text(std::move(a));
}
Text Text::foregroundStyle(ShapeStyle s) const {
  TextAttributes a = attributes_;
  a.style = std::move(s);
  return Text(std::move(a));
}
Text Text::tracking(double t) const {
  TextAttributes a = attributes_;
  a.tracking = t;
  return Text(std::move(a));
}
Text Text::monospacedDigit() const {
  TextAttributes a = attributes_;
  a.monospacedDigit = true;
  return Text(std::move(a));
}

}  // namespace vorbel
