#include "MonitorUI/Charts/LiveSlide.h"

#include "MonitorUI/Charts/LiveLayerView.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace vorbel {

namespace {
// A picture more samples behind is drawn whole: looking further costs more than it saves.
constexpr int kMostStepsFound = 16;

// `v` folded into the hash `h`.
std::uint64_t mixed(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  return h * 0xbf58476d1ce4e5b9ull;
}

// The key of the columns drawn for the samples at `index`: their values in every series, and
// what they are drawn for.
std::uint64_t valuesKey(const std::vector<std::vector<std::optional<double>>>& series, std::size_t index,
                        std::uint64_t stamp) {
  std::uint64_t h = mixed(0, stamp);
  for (const auto& values : series) {
    const std::optional<double>& v = values[index];
    h = mixed(h, v ? std::bit_cast<std::uint64_t>(*v) : 0x7ff4dead7ff4deadull);  // none: apart from any number
    h = mixed(h, v.has_value());
  }
  return h;
}

bool sameValues(const std::vector<std::vector<std::optional<double>>>& series, std::size_t a, std::size_t b) {
  return std::all_of(series.begin(), series.end(), [&](const auto& values) { return values[a] == values[b]; });
}
}  // namespace

LiveSlide::LiveSlide(const std::optional<MachineEntry>& entry, bool chartsLive, int slots, double trailing,
                     double overhang, std::optional<double> step, bool endsAtPlot, LiveSlideContent content)
    : LiveSlide(chartsLive ? LiveChartMachine::of(entry).liveAt : std::nullopt, slots, trailing, overhang, step,
                endsAtPlot, std::move(content)) {}

LiveSlide::LiveSlide(std::optional<Instant> lastHeardAt, int slots, double trailing, double overhang,
                     std::optional<double> step, bool endsAtPlot, LiveSlideContent content)
    : lastHeardAt(lastHeardAt),
      slots(slots),
      trailing(trailing),
      overhang(overhang),
      step(step),
      endsAtPlot(endsAtPlot),
      content(std::move(content)) {}

View LiveSlide::body(BodyContext& cx) const {
  View form;
  const std::optional<Instant> heardAt = heardFrom ? heardFrom->heardAt() : lastHeardAt;
  if (heardAt && slots >= 3 && !cx.environment().reduceMotion) {
    form = LayerHost<LiveSlideView>([t = trailing, o = overhang] { return std::make_unique<LiveSlideView>(t, o); },
                                    [slide = *this, at = *heardAt](LiveSlideView& view, const EnvironmentValues& env) {
                                      view.update(slide.content, at, slide.slots, slide.step, slide.endsAtPlot,
                                                  slide.trailing, slide.overhang, env, slide.strip);
                                    });
  } else {
    form = GeometryReader([content = content, t = trailing, o = overhang](const GeometryProxy& proxy) {
      return content ? content(LiveSlideGeometry::stillFrame(proxy.size, t, o)) : View();
    });
  }
  return form.padding(EdgeInsets{-overhang, 0, -overhang, -overhang});
}

LiveSlideView::LiveSlideView(double trailing, double overhang) : trailing_(trailing), overhang_(overhang) {
  LayerTransaction tx;
  tx.setDisableActions();
  layer().setMasksToBounds(true);
  pane_->setAnchorPoint({0, 0});
  pane_->setMasksToBounds(true);
  for (Picture& picture : pictures_) {
    picture.layer->setAnchorPoint({0, 0});
    // It slides in whole device pixels from a resting place a fraction of a step: copied from
    // the nearest pixel, not resampled at each frame.
    picture.layer->setContentsOnWholePixels(true);
    pane_->addSublayer(picture.layer);
  }
  pictures_[1].layer->setOpacity(0);
  layer().addSublayer(pane_);
}

EnvironmentValues LiveSlideView::drawingEnvironment() const {
  EnvironmentValues env = environment_;
  env.colorScheme = ColorScheme::dark;
  return env;
}

Instant LiveSlideView::now() const { return environment_.get<ContinuousClockKey>()->now(); }

void LiveSlideView::applyGeometry() {
  geometry_ = LiveSlideGeometry::make(size(), slots_, trailing_, overhang_, fixedStep_, endsAtPlot_);
  LayerTransaction tx;
  tx.setDisableActions();
  pane_->setFrame(geometry_.pane);
  for (Picture& picture : pictures_) picture.layer->setFrame(pictureFrame(picture));
}

Rect LiveSlideView::pictureFrame(const Picture& picture) const {
  if (!strip_ || !picture.strip || picture.strip->geometry != geometry_) return geometry_.picture;
  const Rect& p = geometry_.picture;
  return {{p.minX() - picture.strip->lead, p.minY()},
          {p.width() + stripRoomSteps * geometry_.step, p.height()}};
}

LiveSlideFrame LiveSlideView::drawnFrame(int index) const {
  LiveSlideFrame frame = geometry_.frame;
  if (const std::optional<Strip>& strip = pictures_[index].strip; strip_ && strip)
    frame.origin.x += strip->lead;
  return frame;
}

LayerImage LiveSlideView::newestDrawnWhole() const {
  const Layer& layer = *pictures_[newest_].layer;
  if (!makeContent_ || !layer.model().contents) return nullptr;
  ViewPicture whole;
  return whole.render(makeContent_(drawnFrame(newest_)), drawingEnvironment(), layer.frame().size,
                      environment_.displayScale);
}

std::optional<int> LiveSlideView::stripShift(const Picture& picture) const {
  if (!picture.strip || strip_->series.empty()) return std::nullopt;
  const Strip& s = *picture.strip;
  // Values only bodies read are the chart's to name in its look; the others may draw otherwise.
  if (s.geometry != geometry_ || !s.environment.drawsAlike(environment_) || s.look != strip_->look ||
      s.series.size() != strip_->series.size())
    return std::nullopt;
  for (std::size_t k = 0; k < s.series.size(); ++k)
    if (s.series[k].size() != strip_->series[k].size() || strip_->series[k].size() != strip_->series[0].size())
      return std::nullopt;
  // The samples' times do not tell: a series of the last seconds is counted back from the time it
  // was read. Any shift whose values agree draws the same; values that stay the same (an idle
  // chart) need none.
  const int most = std::min(int(strip_->series[0].size()) - 1, kMostStepsFound);
  for (int steps = 0; steps <= most; ++steps)
    if (movedBy(s, steps)) return steps;
  return std::nullopt;
}

bool LiveSlideView::showsValuesNow() const {
  const Picture& shown = pictures_[newest_];
  return strip_ && !pictureStale_ && builtFrame_ == geometry_.frame && shown.layer->model().contents &&
         stripShift(shown) == 0;
}

bool LiveSlideView::movedBy(const Strip& before, int steps) const {
  for (std::size_t k = 0; k < before.series.size(); ++k) {
    const std::vector<std::optional<double>>& was = before.series[k];
    const std::vector<std::optional<double>>& is = strip_->series[k];
    if (!std::equal(was.begin() + steps, was.end(), is.begin())) return false;
  }
  return true;
}

void LiveSlideView::advance(Picture& picture, int steps, double scale) {
  double& lead = picture.strip->lead;
  lead += steps * geometry_.step;
  if (lead <= stripRoomSteps * geometry_.step) return;
  // Whole pixels, so that what stays is what a picture drawn with the chart that much further
  // left shows; nothing left of the oldest sample shows.
  const int pixels = int(std::floor(lead * scale));
  if (pixels <= 0) return;
  picture.view.moveLeft(pixels);
  lead -= pixels / scale;
}

// Draws the columns the samples since the picture's last drawing changed, over what it kept;
// the whole picture when it cannot be kept.
LayerImage LiveSlideView::renderStrip(Picture& picture, const EnvironmentValues& env, double scale) {
  const std::optional<int> shift = stripShift(picture);
  if (shift) {
    advance(picture, *shift, scale);
    picture.strip->series = strip_->series;
  } else {
    picture.strip = Strip{geometry_, environment_, strip_->look, strip_->series, 0};
  }
  const double step = geometry_.step;
  const LiveSlideFrame frame = drawnFrame(newest_);
  const Size size{geometry_.picture.width() + stripRoomSteps * step, geometry_.picture.height()};
  std::vector<Rect> parts{{{0, 0}, size}};
  if (shift == 0) {
    // Drawn again for what it shows (a content change between samples): nothing differs.
    parts.clear();
  } else if (shift) {
    // The curves the new samples bend, and those the samples gone before the oldest bent: an end
    // of the chart is drawn otherwise than a curve between neighbours. A sample that came or went
    // changed the drawing `reachSteps` from it: the oldest new one lies `shift - 1` steps before
    // the newest, the newest gone a step before the oldest kept. Where the newest point is drawn
    // otherwise, the one that was newest changed too: a step further back.
    const double reachAcross = strip_->reachSteps * step + strip_->reach;
    const double newestX = frame.origin.x + frame.plot.width;
    const int changedSteps = strip_->newestDrawnAlike ? *shift - 1 : *shift;
    const double newLeft = newestX - changedSteps * step - reachAcross;
    const double right = picture.strip->lead + geometry_.picture.width();
    const double oldestX = frame.origin.x - step;
    const double goneRight = oldestX - step + reachAcross;
    parts = {Rect{{newLeft, 0}, {right - newLeft, size.height}},
             Rect{{oldestX - strip_->reach, 0}, {goneRight - (oldestX - strip_->reach), size.height}}};
  }
  return picture.view.render(makeContent_(frame), env, size, scale, std::move(parts));
}

std::uint64_t LiveSlideView::columnLookStamp() {
  const bool same = columnLook_ && columnLook_->geometry == geometry_ && columnLook_->look == strip_->look &&
                    columnLook_->environment.drawsAlike(environment_);
  if (!same) {
    columnLook_ = ColumnLook{geometry_, environment_, strip_->look};
    ++columnLookStamp_;
  }
  return columnLookStamp_;
}

std::shared_ptr<const ContentsColumns> LiveSlideView::columnsOf(const LiveSlideFrame& frame) {
  if (!strip_ || !strip_->flatDrawnEvenly || strip_->series.empty() || geometry_.step <= 0) return nullptr;
  const auto& series = strip_->series;
  const std::size_t n = series[0].size();
  if (n < 2 || std::any_of(series.begin(), series.end(), [n](const auto& values) { return values.size() != n; }))
    return nullptr;
  const double step = geometry_.step, bend = strip_->reachSteps * step + strip_->reach;
  const double newestX = frame.origin.x + frame.plot.width;
  const auto x = [&](std::size_t i) { return newestX - double(n - 1 - i) * step; };
  // Most charts draw one series: looked at directly, a day of samples costs little.
  const std::vector<std::optional<double>>& only = series[0];
  const bool one = series.size() == 1;
  const auto gap = [&](std::size_t i) {  // no series has a value there
    return one ? !only[i] : std::none_of(series.begin(), series.end(), [i](const auto& v) { return v[i].has_value(); });
  };
  const auto same = [&](std::size_t i, std::size_t j) { return one ? only[i] == only[j] : sameValues(series, i, j); };
  // A line whose every value differs from the one before bends everywhere: nothing is alike.
  if (one && std::adjacent_find(only.begin(), only.end()) == only.end() &&
      std::all_of(only.begin(), only.end(), [](const auto& v) { return v.has_value(); }))
    return nullptr;
  // Where the samples beside a stretch stop reaching into it: a change of values bends the
  // curves `reachSteps` steps and `reach` into it, the end of a line beside a gap reaches `reach`
  // out from its last point and nothing in; nothing lies beyond the chart's ends. A value alone
  // between others has no stretch when the curves bend a step or more.
  std::vector<ContentsColumns::Stretch> stretches;
  std::optional<std::uint64_t> stamp;
  bool gapBefore = false, inGap = gap(0);
  for (std::size_t a = 0; a < n;) {
    std::size_t b = a;
    while (b + 1 < n && same(b + 1, a)) ++b;
    const bool gapAfter = b + 1 < n && gap(b + 1);
    const bool alone = a == b && a > 0 && b + 1 < n && !inGap && !gapBefore && !gapAfter && bend >= step;
    const double from = a == 0 || gapBefore ? x(a) : x(a - 1) + (inGap ? strip_->reach : bend);
    const double to = b == n - 1 || gapAfter ? x(b) : x(b + 1) - (inGap ? strip_->reach : bend);
    if (!alone && from < to) {
      if (!stamp) stamp = columnLookStamp();
      stretches.push_back({from, to, valuesKey(series, a, *stamp)});
    }
    gapBefore = std::exchange(inGap, gapAfter);
    a = b + 1;
  }
  if (stretches.empty()) return nullptr;
  auto columns = std::make_shared<ContentsColumns>();
  columns->stretches = std::move(stretches);
  return columns;
}

void LiveSlideView::render() {
  if (!makeContent_) return;
  // Out of sight (a tile below the window's edge), the picture waits until it is drawn: a live
  // chart nobody sees is not drawn anew every second.
  pictureStale_ = builtFrame_ && !layer().sight().shown;
  if (pictureStale_) return;
  builtFrame_ = geometry_.frame;
  EnvironmentValues env = drawingEnvironment();
  env.set<LiveSlideWaitKey>(schedule_ ? std::max(0.0, seconds(schedule_->shows - now())) : 0.0);
  Picture& picture = pictures_[newest_];
  const double scale = environment_.displayScale;
  LayerImage image = strip_ ? renderStrip(picture, env, scale)
                            : picture.view.render(makeContent_(geometry_.frame), env, geometry_.picture.size, scale);
  if (image) image = withColumns(std::move(image), columnsOf(drawnFrame(newest_)), picture.layer->model().contents);
  LayerTransaction tx;
  tx.setDisableActions();
  picture.layer->setFrame(pictureFrame(picture));
  picture.layer->setContents(std::move(image), scale);
}

void LiveSlideView::turn(double duration, double begin) {
  Layer& old = *pictures_[newest_].layer;
  newest_ = 1 - newest_;
  Layer& fresh = *pictures_[newest_].layer;
  old.removeAnimation("turn");
  fresh.removeAnimation("turn");
  {
    LayerTransaction tx;
    tx.setDisableActions();
    old.setOpacity(0);
    fresh.setOpacity(1);
  }
  if (duration <= 0) return;
  // Each picture keeps its old opacity until the slide begins, then they swap at once.
  // A hold changes nothing on screen: it asks for no more frames than the slide does.
  old.addAnimation(LayerAnimation::basic("opacity", 1.0, 1.0, duration).beginning(begin).framed(kLiveFrameRates), "turn");
  fresh.addAnimation(LayerAnimation::basic("opacity", 0.0, 0.0, duration).beginning(begin).framed(kLiveFrameRates),
                     "turn");
}

void LiveSlideView::update(LiveSlideContent makeContent, Instant lastHeardAt, int slots, std::optional<double> step,
                           bool endsAtPlot, double trailing, double overhang, const EnvironmentValues& environment,
                           std::optional<LiveSlideStrip> strip) {
  makeContent_ = std::move(makeContent);
  strip_ = std::move(strip);
  if (!strip_)
    for (Picture& picture : pictures_) picture.strip.reset();
  environment_ = environment;
  slots_ = slots;
  fixedStep_ = step;
  endsAtPlot_ = endsAtPlot;
  trailing_ = trailing;
  overhang_ = overhang;
  applyGeometry();
  if (!laidOut_) {  // the step needs the view's size: the sample waits for the first layout
    pendingSample_ = lastHeardAt;
    return;
  }
  handleSample(lastHeardAt);
}

void LiveSlideView::handleSample(Instant lastHeardAt) {
  using Kind = LiveSlideMotion::Handover::Kind;
  if (movedFor_ == lastHeardAt) {  // content and size changes between samples never slide
    render();
    return;
  }
  const bool first = !movedFor_;
  movedFor_ = lastHeardAt;
  const Instant n = now();
  const LiveSlideMotion::Handover handover = geometry_.step <= 0
                                                 ? LiveSlideMotion::Handover::rest()
                                                 : LiveSlideMotion::handover(lastHeardAt, n, schedule_);
  if (handover.kind == Kind::rest) schedule_.reset();
  if (handover.kind != Kind::move) {
    render();
    return;
  }
  const LiveSlideMotion::Schedule s = handover.schedule;
  schedule_ = s;
  // A chart whose values are those its picture shows (a flat line) looks the same slid a step:
  // the picture stays, and no frame is drawn for it.
  if (!first && showsValuesNow()) return;
  const double delay = std::max(0.0, seconds(s.shows - n));
  const double t0 = pictures_[newest_].layer->currentTime();
  // In whole device pixels: at a step a second most frames would move the picture by a fraction
  // of one, to be resampled, or show nothing new.
  const double distance = geometry_.step * s.start, duration = std::max(0.0, seconds(s.lands - s.shows));
  const LayerAnimation slide = LayerAnimation::basic("transform.translation.x", distance, 0.0, duration)
                                   .beginning(t0 + delay)
                                   .filling(FillMode::backwards)
                                   .framed(kLiveFrameRates)
                                   .steppedAlong({distance, 0, 0, duration});
  // The pictures turn when the new one first moves a pixel: until then the old one at rest shows
  // the chart where the new one stands at its start, and the turn needs no frame of its own.
  const double turnsAt = detail::nextPixelStep(slide, t0 + delay, t0 + delay, environment_.displayScale)
                             .value_or(t0 + delay);
  if (!first) turn(turnsAt - t0, t0);
  render();
  pictures_[newest_].layer->addAnimation(slide, "slide");
}

void LiveSlideView::willDraw() {
  if (pictureStale_) render();
}

void LiveSlideView::layout() {
  applyGeometry();
  laidOut_ = true;
  if (const auto pending = std::exchange(pendingSample_, std::nullopt)) {
    handleSample(*pending);
    return;
  }
  if (!builtFrame_ || *builtFrame_ != geometry_.frame) render();
}

}  // namespace vorbel
