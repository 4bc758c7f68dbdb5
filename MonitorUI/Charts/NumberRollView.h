#pragma once
// A figure whose changed digits roll: one layer per character of the number, each showing a
// pre-rendered image of its character. A new digit rolls in from one row below (value up) or
// above (value down) while it fades in and comes into focus; a replaced digit rolls out the
// other way, fading and blurring; digits that stay stand still or slide sideways. Any change
// that is not a plain new number (style, unit, a missing reading, reduce motion) shows the new
// figure at once.
#include "MonitorUI/Charts/NumberRoll.h"
#include "MonitorUI/Controls/ValueText.h"
#include "Platform/ViewKit/Layers/LayerHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

class NumberRollView final : public LayerHostView {
 public:
  static constexpr double rollSeconds = 0.45;
  static constexpr double blurFactor = 0.12;  // of the number size, at the hidden end of a roll
  static constexpr double glyphInset = 4;     // empty margin left and right of a character image
  static constexpr std::size_t glyphCacheLimit = 1024;

  NumberRollView(ValueTextLabel label, bool trailing);

  // Rolls, rebuilds, or (for an equal label) does nothing. `scale` is pixels per point.
  void update(const ValueTextLabel& label, bool reduceMotion, double scale);
  void layout() override;

  // None when the figures should not roll: equal texts, a missing value, another unit, or a
  // text that does not read as a number. Up when the value rises or stays.
  static std::optional<RollDirection> rollDirection(const ValueTextContent& from, const ValueTextContent& to);
  // How many character images the process keeps now.
  static std::size_t glyphCacheCount();
  // How many texts the process has set to measure a figure's size and its characters' places.
  static std::uint64_t textsMeasured();

  const ValueTextLabel& label() const { return label_; }
  // The size the characters are drawn at: the label's, or smaller when shrunk to fit.
  double numberSize() const { return numberSize_; }
  const std::vector<std::shared_ptr<Layer>>& columns() const { return columns_; }

 private:
  void rebuild();
  void roll(const std::vector<std::string>& oldCharacters, RollDirection direction, bool recolour);
  // Where each character stands, at `numberSize_`.
  std::vector<Rect> columnFrames(const std::vector<std::string>& characters);
  LayerImage glyphImage(const std::string& character);
  std::shared_ptr<Layer> makeColumn(const std::string& character, const Rect& frame);
  void move(Layer& column, const Rect& frame);

  ValueTextLabel label_;
  bool trailing_;
  double scale_ = 2;
  std::vector<std::shared_ptr<Layer>> columns_;
  std::optional<Size> drawnSize_;
  double numberSize_ = 0;  // of the characters drawn: smaller than the label's when shrunk to fit
};

// The rolling figure of a label, laid out from the right edge when `trailing`, else the left.
// Over the label's number text only: a frame narrower than the number draws it smaller, as a
// minimum scale factor shrinks that text.
View NumberRollHost(const ValueTextLabel& label, bool trailing);

namespace NumberRollProbe {
std::size_t count(const ViewGraph& graph);
}  // namespace NumberRollProbe

}  // namespace vorbel
