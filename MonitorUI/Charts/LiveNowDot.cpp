/*
 * Keeps the dot of the newest sample in layers and moves it when a new sample is heard. The body
 * works out a mark for the chart's size and hands it to update(), which places the layers at their
 * final state first and then adds animations that start from what was on screen. The instant last
 * moved for and the slide's schedule are kept between updates, so a repeated update with the same
 * instant places the dot without starting its motion again.
 */
#include "MonitorUI/Charts/LiveNowDot.h"

#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"

#include <cmath>

namespace vorbel {

namespace {

constexpr double kGlideSeconds = 0.45;

void makeDisc(Layer& layer, double radius, Color color) {
  // Centred on the parent's origin, so that moving dot_ alone carries all three discs. A radius of
  // 4 gives a frame from -4 to 4 on both axes.
  layer.setFrame({{-radius, -radius}, {2 * radius, 2 * radius}});
  layer.setCornerRadius(radius);
  layer.setBackgroundColor(color);
}

Color colorOf(const LayerState& state) { return state.backgroundColor.value_or(Color::clear()); }

}  // namespace

LiveNowDotView::LiveNowDotView() {
  LayerTransaction tx;
  tx.setDisableActions();
  // Hidden until place() gets a first mark. The sublayers are added from back to front: halo,
  // ring, fill.
  dot_->setHidden(true);
  dot_->addSublayer(halo_);
  dot_->addSublayer(ring_);
  dot_->addSublayer(fill_);
  layer().addSublayer(dot_);
}

void LiveNowDotView::place(const LiveNowDotMark& mark) {
  LayerTransaction tx;
  // Without this the layers could animate the changes by themselves, on top of the motion that
  // update() adds.
  tx.setDisableActions();
  dot_->setHidden(false);
  dot_->setPosition(mark.point);
  const NowDotDiscs discs = nowDotDiscs(mark.radius, mark.haloRadius);
  makeDisc(*halo_, discs.halo, mark.color.withOpacity(Theme::nowHaloOpacity));
  // ringColor_ comes from the last update(), which sets it before calling here.
  makeDisc(*ring_, discs.ring, ringColor_);
  makeDisc(*fill_, discs.fill, mark.color);
}

void LiveNowDotView::stopAnimations() {
  // Both kinds of travel use the key "ride" for the dot and "fade" for the colours, so this ends
  // either one.
  dot_->removeAnimation("ride");
  fill_->removeAnimation("fade");
  halo_->removeAnimation("fade");
}

// Expects place() to have run already: the fades end at the colours now in the layers' models,
// while the start values were read before it.
void LiveNowDotView::glide(const LiveNowDotMark& mark, Point from, const LayerState& fillBefore,
                           const LayerState& haloBefore) {
  const auto eased = [](LayerAnimation a) { return a.timed(snappyCurve()).framed(kLiveFrameRates); };
  dot_->addAnimation(eased(LayerAnimation::basic("position", from, mark.point, kGlideSeconds)), "ride");
  fill_->addAnimation(
      eased(LayerAnimation::basic("backgroundColor", colorOf(fillBefore), colorOf(fill_->model()), kGlideSeconds)), "fade");
  halo_->addAnimation(
      eased(LayerAnimation::basic("backgroundColor", colorOf(haloBefore), colorOf(halo_->model()), kGlideSeconds)), "fade");
}

void LiveNowDotView::update(const std::optional<LiveNowDotMark>& mark, std::optional<Instant> lastHeardAt,
                            LiveNowDot::Travel travel, Instant now, Color ringColor) {
  using Kind = LiveSlideMotion::Handover::Kind;
  ringColor_ = ringColor;
  // Two updates without a heard instant also count as the same, so a chart that is not live only
  // has its dot placed.
  const bool same = lastHeardAt == movedFor_;
  movedFor_ = lastHeardAt;
  // Copied before the handover can replace or clear it, because the new ride may have to finish
  // the old line on its old schedule.
  const auto oldSchedule = schedule_;
  LiveSlideMotion::Handover handover = LiveSlideMotion::Handover::rest();
  if (!same && travel == LiveNowDot::Travel::alongSlide) {
    if (lastHeardAt) handover = LiveSlideMotion::handover(*lastHeardAt, now, schedule_);
    // A kind other than move or rest leaves the stored schedule as it is.
    if (handover.kind == Kind::move) schedule_ = handover.schedule;
    if (handover.kind == Kind::rest) schedule_.reset();
  }
  // The instant and schedule are already recorded by now, even with no dot to show. Forgetting
  // shown_ means the next mark appears without a glide or a colour fade.
  if (!mark) {
    shown_.reset();
    stopAnimations();
    LayerTransaction tx;
    tx.setDisableActions();
    dot_->setHidden(true);
    return;
  }
  // What is on screen now, before the layers take the new mark.
  const Point onScreen = dot_->presentation().position;
  const LayerState fillBefore = fill_->presentation();
  const LayerState haloBefore = halo_->presentation();
  const auto oldShown = shown_;
  shown_ = mark;
  place(*mark);
  // The layers have the new mark, but an animation in flight is neither stopped nor restarted.
  if (same) return;

  if (travel == LiveNowDot::Travel::glide) {
    // A first mark has no earlier place to glide from, and an equal mark has nowhere to go.
    if (oldShown && *oldShown != *mark) glide(*mark, onScreen, fillBefore, haloBefore);
    return;
  }
  // With no motion to start, an older ride must end, or it would go on showing its own heights
  // over the position just placed.
  if (handover.kind == Kind::rest) {
    stopAnimations();
    return;
  }
  const auto lead = handover.kind == Kind::replaceWaiting ? LiveNowDotRide::Lead::holdOnScreen
                                                          : LiveNowDotRide::Lead::continueOld;
  const auto ride = LiveNowDotRide::plan(*mark, handover.schedule, lead, now, onScreen.y, oldShown, oldSchedule);
  if (!ride) {
    stopAnimations();
    return;
  }
  // The chart slides under the dot in whole device pixels: the dot shows the line where the
  // chart stands, and changes only when it moves.
  const LiveSlideMotion::Schedule& s = handover.schedule;
  // The same wait and slide lengths that plan() uses, so dot and chart keep step. With a step of
  // 20 points and a start of 0.5, the travel begins at 10 points and ends at 0.
  const PixelTravel slide{mark->step * s.start, 0, std::max(0.0, seconds(s.shows - now)),
                          std::max(0.0, seconds(s.lands - s.shows))};
  const auto onSlide = [&](LayerAnimation a) {
    // A step of 0 means the distance is not known, so there are no pixel steps to follow and the
    // animation only gets its frame rates.
    return mark->step > 0 ? a.framed(kLiveFrameRates).steppedAlong(slide) : a.framed(kLiveFrameRates);
  };
  std::vector<LayerValue> values(ride->values.begin(), ride->values.end());
  // Only the height is animated: the chart slides sideways under the dot, whose x stays at the
  // newest sample.
  dot_->addAnimation(onSlide(LayerAnimation::keyframe("position.y", std::move(values), ride->keyTimes, ride->duration)),
                     "ride");
  if (!oldShown) return;
  const auto fade = [&](const LayerState& before, const Layer& layer) {
    return onSlide(LayerAnimation::basic("backgroundColor", colorOf(before), colorOf(layer.model()), ride->duration));
  };
  fill_->addAnimation(fade(fillBefore, *fill_), "fade");
  halo_->addAnimation(fade(haloBefore, *halo_), "fade");
}

View LiveNowDot::body() const {
  LiveNowDot heard = *this;
  // Read when the body is built, and it replaces lastHeardAt even when it holds no instant.
  if (heardFrom) heard.lastHeardAt = heardFrom->heardAt();
  return GeometryReader([dot = std::move(heard)](const GeometryProxy& proxy) {
           const std::optional<LiveNowDotMark> mark = dot.mark ? dot.mark(proxy.size) : std::nullopt;
           return LayerHost<LiveNowDotView>(
                      [] { return std::make_unique<LiveNowDotView>(); },
                      [mark, dot](LiveNowDotView& view, const EnvironmentValues& env) {
                        // The host reaches beyond the chart area by the margin on each side, so
                        // the mark moves by the same amount to stay over its sample: (100, 40)
                        // becomes (112, 52).
                        const std::optional<LiveNowDotMark> shifted =
                            mark ? std::optional(mark->shifted(margin)) : std::nullopt;
                        view.update(shifted, dot.lastHeardAt, dot.travel, env.get<ContinuousClockKey>()->now(),
                                    Theme::colors(env).chartWell);
                      })
               .padding(-margin);
         })
      .accessibilityHidden();
}

}  // namespace vorbel
