// The live slide: still or moving, one step per sample on the handover's schedule, two
// pictures taking turns, the wait its content can read, and pictures put off out of sight.
#include "MonitorUI/Charts/ChartGradients.h"
#include "MonitorUI/Charts/ChartPath.h"
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Charts/SparklineLayer.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Layers/FrameDriver.h"
#include "Platform/ViewKit/ViewGraph.h"
#include "Support/RepaintedAsWindow.h"

#include <gtest/gtest.h>

#include "KeptPicture.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

namespace vorbel {
namespace {

using namespace std::chrono_literals;

struct Drawn {
  std::vector<LiveSlideFrame> frames;
  std::vector<double> waits;
};

// Content that notes the frames it is drawn for and the wait it reads.
struct Noting {
  std::shared_ptr<Drawn> drawn;
  View body(BodyContext& cx) const {
    drawn->waits.push_back(cx.environment().get<LiveSlideWaitKey>());
    return View(Color::sRGB(1, 0, 0));
  }
};

class LiveSlideTest : public ::testing::Test {
 protected:
  LiveSlideTest() { graph = std::make_unique<ViewGraph>(environment(1)); }
  EnvironmentValues environment(double scale) {
    EnvironmentValues env;
    env.set<LayerEngineKey>(&engine);
    env.set<ContinuousClockKey>(&clock);
    env.displayScale = scale;
    return env;
  }
  // A chart of 22 slots in 212 x 100 points with 8 of trailing room and an overhang of 4:
  // 200 points of plot, a step of 10.
  void show(std::optional<Instant> heard, int slots = 22, double width = 212) {
    const MachineEntry entry{.status = MachineStatus::live, .lastHeardAt = heard};
    auto drawn = this->drawn;
    graph->update(View(LiveSlide(entry, true, slots, 8, 4, std::nullopt, false,
                                 [drawn](const LiveSlideFrame& frame) {
                                   drawn->frames.push_back(frame);
                                   return View(Noting{drawn});
                                 }))
                      .frame(FixedFrame{width - 4, 92}));
    graph->layout({300, 200});
  }
  LiveSlideView* view() {
    const auto hosts = liveLayerHosts(*graph);
    return hosts.empty() ? nullptr : dynamic_cast<LiveSlideView*>(hosts[0]);
  }

  FakeClock clock;
  LayerEngine engine{clock};
  std::unique_ptr<ViewGraph> graph;
  std::shared_ptr<Drawn> drawn = std::make_shared<Drawn>();
};

TEST_F(LiveSlideTest, StandsStillWithoutASampleOrWithTooFewSlots) {
  show(std::nullopt);
  EXPECT_EQ(view(), nullptr);
  ASSERT_FALSE(drawn->frames.empty());
  EXPECT_EQ(drawn->frames.back(), (LiveSlideFrame{{0, 4}, {200, 92}}));
  show(clock.now(), 2);
  EXPECT_EQ(view(), nullptr);
}

TEST_F(LiveSlideTest, TheFirstSampleSlidesAFullStepWithoutATurn) {
  const Instant heard = clock.now();
  show(heard);
  LiveSlideView* slide = view();
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->step(), 10);
  EXPECT_EQ(drawn->frames.back(), (LiveSlideFrame{{10, 4}, {200, 92}}));
  EXPECT_EQ(slide->newest(), 0);
  const Layer& picture = slide->picture(0);
  EXPECT_NE(picture.model().contents, nullptr);
  EXPECT_EQ(picture.frame(), (Rect{{-10, 0}, {222, 100}}));
  ASSERT_NE(picture.animation("slide"), nullptr);
  EXPECT_NEAR(drawn->waits.back(), 0.15, 1e-9);
  EXPECT_EQ(picture.presentation().transform.translationX, 10);  // waits at its starting offset
  clock.advance(650ms);
  EXPECT_NEAR(picture.presentation().transform.translationX, 5, 1e-9);
  clock.advance(500ms);
  EXPECT_NEAR(picture.presentation().transform.translationX, 0, 1e-9);
}

TEST_F(LiveSlideTest, SamplesDuringASlideWaitOrFollowIt) {
  const Instant first = clock.now();
  show(first);
  const auto waiting = view()->schedule();
  clock.advance(100ms);
  show(clock.now());  // before the first slide began: only the waiting picture is replaced
  EXPECT_EQ(view()->schedule(), waiting);
  EXPECT_EQ(view()->newest(), 0);

  clock.advance(400ms);
  const Instant third = clock.now();
  show(third);  // while the slide runs: the next begins when it lands
  LiveSlideView* slide = view();
  EXPECT_EQ(slide->schedule()->shows, first + 1150ms);
  EXPECT_EQ(slide->schedule()->start, 1);
  EXPECT_EQ(slide->newest(), 1);
  // The old picture stays in sight until the new one's slide has moved it a device pixel (its
  // step of 10 in half a second, until the third sample's landing: 25 ms), then they swap.
  EXPECT_EQ(slide->picture(0).presentation().opacity, 1);
  EXPECT_EQ(slide->picture(1).presentation().opacity, 0);
  clock.set(first + 1150ms + 20ms);
  EXPECT_EQ(slide->picture(0).presentation().opacity, 1);
  EXPECT_EQ(slide->picture(1).presentation().opacity, 0);
  clock.set(first + 1150ms + 30ms);
  EXPECT_EQ(slide->picture(0).presentation().opacity, 0);
  EXPECT_EQ(slide->picture(1).presentation().opacity, 1);
}

// A slide moves in whole device pixels: a step of N pixels is drawn in N + 1 frames at most (its
// first among them), each showing the picture on a whole pixel, and nothing more until the next
// sample once it landed.
TEST_F(LiveSlideTest, ASlideIsDrawnOnlyWhenItMovesAWholeDevicePixel) {
  FakeTimerSource timer;
  FrameDriver driver(engine, timer);
  std::vector<double> shown;
  const auto drawFrames = [&] {
    int frames = 0;
    for (; timer.isArmed() && frames < 100; ++frames) {
      clock.advance(*timer.delay());
      timer.fire();
    }
    return frames;
  };
  for (const double scale : {1.0, 2.0}) {
    graph->setEnvironment(environment(scale));
    clock.advance(5s);
    show(clock.now(), 79);  // a step of 200 / 77 points
    LiveSlideView* slide = view();
    ASSERT_NE(slide, nullptr);
    const Layer& picture = slide->picture(slide->newest());
    const double place = picture.frame().minX() * scale;
    driver.setFrameHandler([&] { shown.push_back(picture.presentation().transform.translationX * scale); });
    slide->layer().setSight({.shown = true, .pixelsPerPoint = scale});
    driver.drawnOutsideFrame();  // the sample's own repaint shows the slide's start
    shown = {picture.presentation().transform.translationX * scale};
    const int frames = 1 + drawFrames();
    const int pixels = int(std::lround(slide->step() * scale));
    EXPECT_LE(frames, pixels + 1) << scale << " " << ::testing::PrintToString(shown);
    for (const double translation : shown) EXPECT_NEAR(translation, std::round(translation), 1e-9) << scale;
    EXPECT_EQ(picture.presentation().transform.translationX, 0) << scale;
    EXPECT_EQ(picture.frame().minX() * scale, place) << scale;  // rests where it was laid out
    clock.advance(3s);
    EXPECT_EQ(drawFrames(), 0) << scale;
  }
}

TEST_F(LiveSlideTest, OldSamplesAndSameSamplesReplaceThePictureInPlace) {
  show(clock.now() - 2s);
  ASSERT_NE(view(), nullptr);
  EXPECT_FALSE(view()->schedule());
  EXPECT_EQ(view()->picture(0).animation("slide"), nullptr);

  const Instant heard = clock.now();
  show(heard);
  const std::size_t renders = drawn->frames.size();
  clock.advance(200ms);
  show(heard);  // a content change between samples: rendered again, nothing new moves
  EXPECT_EQ(drawn->frames.size(), renders + 1);
  EXPECT_NEAR(drawn->waits.back(), 0, 1e-9);
}

// A chart out of sight (below the window's edge) still slides, but draws its picture only when
// it is drawn into the window.
TEST_F(LiveSlideTest, OutOfSightItsPictureWaitsUntilItIsDrawn) {
  show(clock.now());
  LiveSlideView* slide = view();
  ASSERT_NE(slide, nullptr);
  slide->layer().setSight({.shown = false});
  const std::size_t renders = drawn->frames.size();
  clock.advance(1s);
  show(clock.now());
  EXPECT_EQ(drawn->frames.size(), renders);
  EXPECT_EQ(slide->newest(), 1);
  ASSERT_NE(slide->picture(1).animation("slide"), nullptr) << "it slides all the same";
  const LayerImage before = slide->picture(1).model().contents;

  QImage window(300, 200, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&window);
  graph->draw(painter);
  EXPECT_EQ(drawn->frames.size(), renders + 1);
  EXPECT_NE(slide->picture(1).model().contents, before);
  graph->draw(painter);
  EXPECT_EQ(drawn->frames.size(), renders + 1) << "once";
}

TEST_F(LiveSlideTest, WithoutRoomForAStepEverySampleRests) {
  show(clock.now(), 22, 10);
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->step(), 0);
  EXPECT_FALSE(view()->schedule());
}

// What a test chart draws: a line over the area under it, or the line alone.
enum class WaveKind { lineOverArea, line };

// A load chart as the tiles draw it: the area under a smooth heat-gradient line through one
// value a second up to `top`, the newest at the plot's right edge, building only the curves near
// the part being drawn. Each drawing notes how many points it stroked through.
struct Wave {
  std::vector<std::optional<double>> values;
  LiveSlideFrame frame;
  double top = 1;
  WaveKind kind = WaveKind::lineOverArea;
  bool operator==(const Wave&) const = default;

  static constexpr double lineWidth = 2;
  static double at(int second) { return 0.5 + 0.45 * std::sin(second * 0.7); }

  void draw(GraphicsContext& context, std::vector<int>& stroked) const {
    GraphicsContext cx = context;
    cx.translateBy(frame.origin.x, frame.origin.y);
    const double w = frame.plot.width, h = frame.plot.height;
    const double step = w / double(values.size() - 2);
    ChartPoints points;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double x = w - double(values.size() - 1 - i) * step;
      points.push_back(values[i] ? std::optional(Point{x, (1 - *values[i] / top) * h}) : std::nullopt);
    }
    const ChartCut drawn = ChartPath::around(points, cx.drawnBounds(), ChartPath::lineReach(lineWidth));
    stroked.push_back(int(std::ranges::count_if(drawn.points, [](const auto& p) { return p.has_value(); })));
    const StrokeStyle style{.lineWidth = lineWidth, .lineCap = LineCap::round, .lineJoin = LineJoin::round};
    if (kind != WaveKind::line) cx.fill(ChartPath::area(drawn, h), Color::sRGB(0.2, 0.6, 0.9, 0.3));
    cx.stroke(ChartPath::line(drawn), Shading::linearGradient(heatLineGradient(), {0, h}, {0, 0}), style);
  }
};

// A chart that keeps its sliding pictures, 200 x 60 points with an overhang of 3 and 80 slots
// (unless a test sets others): a step of 200/78 points, not whole at scale 1 or 2. The parameter
// is the scale.
class KeptSlideTest : public ::testing::TestWithParam<double> {
 protected:
  KeptSlideTest() {
    env.displayScale = GetParam();
    env.set<LayerEngineKey>(&engine);
    env.set<ContinuousClockKey>(&clock);
    graph = std::make_unique<ViewGraph>(env);
  }
  // The chart at `second` (every value `flat` when given), heard now; the clock then moves on
  // a second.
  void show(int second, std::uint64_t look = 0, std::optional<double> flat = std::nullopt) {
    std::vector<std::optional<double>> values;
    for (int s = second - slots + 1; s <= second; ++s) values.push_back(flat ? *flat : Wave::at(s));
    showValues(std::move(values), look);
  }
  // `values`, the newest last, drawn up to `top` (which the look names), heard now; the clock
  // then moves on a second.
  void showValues(std::vector<std::optional<double>> values, std::uint64_t look, double top = 1) {
    heard = clock.now();
    showHeard(std::move(values), look, top);
    clock.advance(1s);
  }
  // The chart at `second` for the sample heard last: what a change of its content between
  // samples hands it.
  void showAgain(int second) {
    std::vector<std::optional<double>> values;
    for (int s = second - slots + 1; s <= second; ++s) values.push_back(Wave::at(s));
    showHeard(std::move(values), 0, 1);
  }
  void showHeard(std::vector<std::optional<double>> values, std::uint64_t look, double top) {
    const MachineEntry entry{.status = MachineStatus::live, .lastHeardAt = heard};
    LiveSlide slide(entry, true, slots, 0, 3, std::nullopt, false, content(values, top));
    slide.strip = LiveSlideStrip{{values}, look, 2, 3, true, flatDrawnEvenly};
    graph->update(View(std::move(slide)).frame(FixedFrame{200, 60}));
    graph->layout({200, 60});
  }
  LiveSlideContent content(std::vector<std::optional<double>> values, double top) const {
    return [values = std::move(values), top, kind = kind, stroked = stroked](const LiveSlideFrame& frame) {
      const Wave wave{values, frame, top, kind};
      return Canvas(wave, [wave, stroked](GraphicsContext& g, Size) { wave.draw(g, *stroked); });
    };
  }
  LiveSlideView& view() { return *dynamic_cast<LiveSlideView*>(liveLayerHosts(*graph).at(0)); }

  FakeClock clock;
  LayerEngine engine{clock};
  EnvironmentValues env;
  Instant heard;
  std::unique_ptr<ViewGraph> graph;
  std::shared_ptr<std::vector<int>> stroked = std::make_shared<std::vector<int>>();
  bool flatDrawnEvenly = false;
  int slots = 80;
  WaveKind kind = WaveKind::lineOverArea;
};

// Drawn a few columns at a time over many samples, the newest picture shows what one drawing of
// the whole chart at the same place shows, within a level: no seam between the parts drawn.
TEST_P(KeptSlideTest, APictureGrownSampleBySampleMatchesOneDrawnWhole) {
  for (int second = 0; second < 40; ++second) show(second);
  LiveSlideView& slide = view();
  EXPECT_GT(slide.drawnFrame(slide.newest()).origin.x, 30 * slide.step()) << "the chart moved in its picture";
  const int error = keptPictureError(slide);
  EXPECT_GE(error, 0) << "both pictures, of one size";
  EXPECT_LE(error, 1);
}

// A new sample strokes only the curves it changed; a picture is drawn whole when it is new, when
// the chart's look changes, when its values cannot be found moved and when its room has run out.
TEST_P(KeptSlideTest, ANewSampleStrokesOnlyItsNewCurves) {
  // The points each drawing of a sample stroked through.
  const auto strokedBy = [&](int second, std::uint64_t look) {
    stroked->clear();
    show(second, look);
    return *stroked;
  };
  const std::vector<int> whole{slots};
  // The newest curves and the oldest: a few points each.
  const auto partly = [](const std::vector<int>& parts) {
    return parts.size() == 2 && std::ranges::all_of(parts, [](int n) { return n <= 10; });
  };
  EXPECT_EQ(strokedBy(0, 0), whole) << "a new picture";
  EXPECT_EQ(strokedBy(1, 0), whole) << "the other new picture";
  EXPECT_PRED1(partly, strokedBy(2, 0));
  EXPECT_PRED1(partly, strokedBy(3, 0));
  EXPECT_EQ(strokedBy(4, 1), whole) << "another look";
  EXPECT_EQ(strokedBy(5, 1), whole) << "another look, the other picture";
  EXPECT_PRED1(partly, strokedBy(6, 1));
  EXPECT_EQ(strokedBy(7 + slots, 1), whole) << "the values moved further than it looks";
  EXPECT_EQ(strokedBy(8 + slots, 1), whole) << "the values moved further than it looks, the other picture";
  // Each picture moves two steps at its turn: its room runs out within the seconds, and its
  // pixels move to make more.
  for (int second = 9 + slots; second < 9 + slots + 3 * LiveSlideView::stripRoomSteps; ++second) {
    EXPECT_PRED1(partly, strokedBy(second, 1)) << "second " << second;
  }
}

// Drawn again for the sample it shows, with the same values (its content changed between
// samples), a kept picture draws nothing: what it holds is what it would draw.
TEST_P(KeptSlideTest, DrawnAgainForTheSameSampleItDrawsNothing) {
  for (int second = 0; second < 4; ++second) show(second);
  const LayerImage shown = view().picture(view().newest()).model().contents;
  stroked->clear();
  showAgain(3);
  EXPECT_TRUE(stroked->empty()) << ::testing::PrintToString(*stroked);
  EXPECT_EQ(view().picture(view().newest()).model().contents, shown);
  EXPECT_EQ(keptPictureError(view()), 0);
}

// A row of a chart's life: how many seconds it moved on (repeated `times`), how much of its
// newest end holds values (after a reset, less than it spans), the top it is drawn up to, and
// the colour scheme around it.
struct KeptStep {
  const char* what;
  int seconds = 1;
  int times = 1;
  int known = std::numeric_limits<int>::max();
  double top = 1;
  ColorScheme scheme = ColorScheme::dark;
};

// After every step the newest picture, drawn in parts over what it kept, shows what the whole
// chart drawn at its place shows, however the chart moved, its room ran out or what it is drawn
// from changed.
TEST_P(KeptSlideTest, EveryStepShowsWhatTheWholeChartDrawnThereShows) {
  const int room = LiveSlideView::stripRoomSteps;
  const KeptStep steps[] = {
      {"a first picture", 0},
      {"the other first picture"},
      {"a second on"},
      {"another second on"},
      {"two seconds on", 2},
      {"the top moves", 1, 1, slots, 1.4},
      {"a second on at that top", 1, 1, slots, 1.4},
      {"seconds on past the room", 1, 2 * room + 3, slots, 1.4},
      {"in the light", 1, 1, slots, 1.4, ColorScheme::light},
      {"in the dark again", 1, 1, slots, 1.4},
      {"reset: no values yet", 1, 1, 0},
      {"a value since the reset", 1, 1, 1},
      {"two values since the reset", 1, 1, 2},
      {"values since the reset, past the room", 1, room + 5, 60},
      {"values from the start again", 1, 4},
  };
  int second = 0;
  for (const KeptStep& step : steps) {
    for (int time = 0; time < step.times; ++time) {
      second += step.seconds;
      if (env.colorScheme != step.scheme) {
        env.colorScheme = step.scheme;
        graph->setEnvironment(env);
      }
      std::vector<std::optional<double>> values;
      for (int s = second - slots + 1; s <= second; ++s)
        values.push_back(second - s < step.known ? std::optional(Wave::at(s)) : std::nullopt);
      showValues(std::move(values), std::uint64_t(step.top * 1000), step.top);
      EXPECT_EQ(keptPictureError(view()), 0) << step.what << ", second " << second;
    }
  }
}

// Drawn a few columns at a time over samples with gaps in them, a line shows what it shows drawn
// whole, pixel for pixel: the curves cut short near the columns bend as in the whole line, and
// their cut ends lie out of reach of the columns. At a step of 200/78 points a line's reach spans
// a step or so; at 200/22, a part of a step.
TEST_P(KeptSlideTest, ALineWithGapsDrawnInPartsShowsWhatItShowsDrawnWhole) {
  kind = WaveKind::line;
  // Lone missing samples and a missing pair, with a lone value between gaps.
  const auto missing = [](int s) { return s % 13 == 5 || s % 29 == 7 || s % 29 == 9 || s % 29 == 10; };
  for (int slotCount : {80, 24}) {
    slots = slotCount;
    graph = std::make_unique<ViewGraph>(env);
    int worst = 0, worstAt = -1;
    for (int second = 0; second < 30 + LiveSlideView::stripRoomSteps; ++second) {
      std::vector<std::optional<double>> values;
      for (int s = second - slots + 1; s <= second; ++s)
        values.push_back(missing(s) ? std::nullopt : std::optional(Wave::at(s)));
      showValues(std::move(values), 0);
      const int error = keptPictureError(view());
      const int levels = error < 0 ? 256 : error;  // pictures of two sizes: as far apart as can be
      if (levels > worst) {
        worst = levels;
        worstAt = second;
      }
    }
    EXPECT_EQ(worst, 0) << slots << " slots, worst at second " << worstAt;
  }
}

// A flat line looks the same slid a step: its samples keep the picture in sight, draw nothing
// and ask for no frame, until a value differs.
TEST_P(KeptSlideTest, AFlatChartStandsStillUntilAValueChanges) {
  for (int second = 0; second < 3; ++second) show(second, 0, 0.25);
  clock.advance(2s);  // the last slide landed
  LiveSlideView& slide = view();
  const int shown = slide.newest();
  const LayerImage picture = slide.picture(shown).model().contents;
  for (int second = 3; second < 6; ++second) {
    stroked->clear();
    show(second, 0, 0.25);
    EXPECT_TRUE(stroked->empty()) << "second " << second;
    EXPECT_EQ(slide.newest(), shown) << "second " << second;
    EXPECT_EQ(slide.picture(shown).model().contents, picture) << "second " << second;
    for (int index : {0, 1}) {
      const Layer& layer = slide.picture(index);
      EXPECT_FALSE(layer.treeAnimatesAt(layer.currentTime())) << "second " << second << ", picture " << index;
    }
  }
  stroked->clear();
  show(6);
  EXPECT_FALSE(stroked->empty()) << "a new value is drawn";
  EXPECT_NE(slide.newest(), shown) << "and slides in";
  EXPECT_NE(slide.picture(slide.newest()).animation("slide"), nullptr);
}

// A sparkline with shaded spans, kept as it slides: 158 steps over 200 points put a span of
// nine steps within its two corners, which then draw smaller. As an end of such a span moves (cut
// at the oldest value, grown at the newest), its other end changes shape too.
TEST_P(KeptSlideTest, ShortSpansKeepTheirShapeAtBothEnds) {
  constexpr int values = 160;
  const auto active = [](int second) { return second % 14 < 10; };
  for (int second = 0; second < 60; ++second) {
    SparklineLayer layer{.scale = {.top = 1}, .line = Color::sRGB(0.9, 0.5, 0.1), .lineWidth = 1.5,
                         .fill = Color::sRGB(0.9, 0.5, 0.1, 0.3)};
    SparklineLayer::Spans spans{.color = Color::sRGB(0.3, 0.6, 1, 0.4), .radius = 4};
    for (int k = 0; k < values; ++k) {
      const int s = second - values + 1 + k;
      layer.values.push_back(Wave::at(s));
      if (!active(s)) continue;
      if (k > 0 && active(s - 1)) {
        spans.runs.back().second = k;
      } else {
        spans.runs.emplace_back(k, k);
      }
    }
    layer.spans = std::move(spans);
    heard = clock.now();
    graph->update(View(layer.liveSlide(heard)).frame(FixedFrame{200, 60}));
    graph->layout({200, 60});
    clock.advance(1s);
    EXPECT_EQ(keptPictureError(view()), 0) << "second " << second;
  }
  EXPECT_GT(view().drawnFrame(view().newest()).origin.x, 20 * view().step()) << "the chart moved in its picture";
}

// A flat chart filling from the right, as a window opened on a fresh history shows it: a value
// held since the chart began, none before. Over its seconds, each sample and each frame of its
// slide drawn again only where they damaged, as a window repaints, show what the whole chart
// drawn then shows; and each frame damages only the columns around the end of the history and
// the newest samples, not the flat line between them.
TEST_P(KeptSlideTest, AFillingFlatChartIsDrawnAgainOnlyWhereItChanges) {
  const double scale = GetParam();
  const Size size{200, 60};
  flatDrawnEvenly = true;
  FakeTimerSource timer;
  FrameDriver driver(engine, timer);
  const auto picture = [&] {
    QImage image(int(size.width * scale), int(size.height * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  };
  const auto whole = [&] {
    QImage image = picture();
    QPainter p(&image);
    p.scale(scale, scale);
    graph->draw(p);
    return image;
  };
  QImage kept = picture();
  double widest = 0;  // once the history holds a few samples
  int frame = 0, second = 0;
  // As a window repaints: each area grown to whole pixels, cleared and drawn again.
  const auto repaint = [&] {
    graph->layout(size);
    double damaged = 0;
    for (const Rect& area : graph->takeDamagedAreas())
      damaged += testing::repaintAsWindow(kept, *graph, area, scale).width() / scale;
    if (second >= 8) widest = std::max(widest, damaged);
    ++frame;
    ASSERT_TRUE(kept == whole()) << "frame " << frame << " at " << clock.now().time_since_epoch().count();
  };
  driver.setFrameHandler(repaint);
  for (; second < 24; ++second) {
    std::vector<std::optional<double>> values(slots);
    for (int k = 0; k <= second && k < slots; ++k) values[std::size_t(slots - 1 - k)] = 0.25;
    const Instant next = clock.now() + 1s;
    heard = clock.now();
    showHeard(std::move(values), 0, 1);
    repaint();
    if (HasFatalFailure()) return;
    driver.drawnOutsideFrame();
    while (timer.isArmed() && clock.now() + *timer.delay() < next) {
      clock.advance(*timer.delay());
      timer.fire();
      if (HasFatalFailure()) return;
    }
    clock.set(next);
  }
  EXPECT_GT(frame, 24 * 2) << "the chart slid";
  EXPECT_LT(widest, size.width / 4) << "the most columns a frame damaged, in points";
}

INSTANTIATE_TEST_SUITE_P(Scales, KeptSlideTest, ::testing::Values(1.0, 2.0, 1.5));

}  // namespace
}  // namespace vorbel
