/*
 * Shows the newest column as one layer per core row, so that the change a new second brings can be
 * eased by layer animations without redrawing the heatmap. On each update the host turns the cells
 * into pairs of looks, now and before, and apply sets the layers to the new look and then animates
 * from the old one.
 */
#include "MonitorUI/CoreTiles/Tile11NewestColumn.h"

#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "Platform/ViewKit/Layers/LayerTransaction.h"

#include <algorithm>

namespace vorbel {
namespace {

using Look = Tile11NewestColumnView::Look;

// A layer's position is its centre, so height and y must run together to hold the bottom edge
// still: with the bottom at 10, growing from 4 to 6 moves the centre from 8 to 7. The layer
// already has its new values, so the backwards fill shows the old look until the animation begins.
LayerAnimation easing(const Look& before, const Look& now, double begin) {
  return LayerAnimation::group({LayerAnimation::basic("bounds.size.height", before.frame.size.height, now.frame.size.height),
                                LayerAnimation::basic("position.y", before.frame.midY(), now.frame.midY()),
                                LayerAnimation::basic("backgroundColor", before.color, now.color)},
                               Tile11NewestColumnView::easeDuration)
      .beginning(begin)
      .filling(FillMode::backwards)
      .timed(TimingCurve::easeInOut())
      .framed(kLiveFrameRates);
}

}  // namespace

void Tile11NewestColumnView::apply(const std::vector<LookPair>& looks, std::optional<Instant> sample, double wait) {
  while (rows_.size() < looks.size()) {
    rows_.push_back(Layer::make());
    layer().addSublayer(rows_.back());
  }
  while (rows_.size() > looks.size()) {
    rows_.back()->removeFromSuperlayer();
    rows_.pop_back();
  }
  // An update for the same sample, such as a new size, sets the frames but does not start the ease
  // again.
  const bool newSample = sample != easedFor_;
  easedFor_ = sample;
  {
    LayerTransaction tx;
    // Otherwise the layers would animate these changes on their own, besides the ease below.
    tx.setDisableActions();
    for (std::size_t i = 0; i < looks.size(); ++i) {
      Layer& row = *rows_[i];
      const std::optional<Look>& now = looks[i].first;
      row.setHidden(!now);
      if (!now) continue;
      row.setFrame(now->frame);
      row.setCornerRadius(std::min({Theme::Tile11::cellRadius, now->frame.size.width / 2, now->frame.size.height / 2}));
      row.setBackgroundColor(now->color);
    }
  }
  if (!newSample) return;
  const double begin = layer().currentTime() + std::max(wait, 0.0);
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto& [now, before] = looks[i];
    if (now && before && *now != *before) {
      rows_[i]->addAnimation(easing(*before, *now, begin), "ease");
    } else {
      // Clears an ease left from the sample before when this one has nothing to ease from, as in a
      // column's first second.
      rows_[i]->removeAnimation("ease");
    }
  }
}

std::vector<Tile11NewestColumnView::LookPair> Tile11NewestColumn::looks(double displayScale) const {
  const auto& palette = Tile11CoreTimelineModel::heatPalette();
  const auto lookOf = [&](const std::optional<Tile11CoreTimelineModel::Cell>& cell) -> std::optional<Look> {
    if (!cell) return std::nullopt;
    // Uses the same pixel snapping as the canvas, so a column keeps its size when it passes from
    // layer to canvas.
    return Look{place.placeCell(cell->rect, displayScale), palette[cell->colorStep]};
  };
  std::vector<Tile11NewestColumnView::LookPair> out;
  out.reserve(cells.size());
  for (const auto& cell : cells) out.emplace_back(lookOf(cell.now), lookOf(cell.before));
  return out;
}

View Tile11NewestColumn::body() const {
  return LayerHost<Tile11NewestColumnView>([] { return std::make_unique<Tile11NewestColumnView>(); },
                                           [column = *this](Tile11NewestColumnView& view, const EnvironmentValues& env) {
                                             view.apply(column.looks(env.displayScale), column.sample,
                                                        env.get<LiveSlideWaitKey>());
                                           })
      .allowsHitTesting(false);
}

}  // namespace vorbel
