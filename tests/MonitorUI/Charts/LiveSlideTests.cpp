// The live slide: still or moving, one step per sample on the handover's schedule, two
// pictures taking turns, the wait its content can read, and pictures put off out of sight.
#include "MonitorUI/Charts/LiveSlide.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "Platform/Base/FakeClock.h"
#include "Platform/ViewKit/ViewGraph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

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
  LiveSlideTest() {
    EnvironmentValues env;
    env.set<LayerEngineKey>(&engine);
    env.set<ContinuousClockKey>(&clock);
    graph = std::make_unique<ViewGraph>(env);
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
  // The old picture stays in sight until the new one's slide begins, then they swap.
  EXPECT_EQ(slide->picture(0).presentation().opacity, 1);
  EXPECT_EQ(slide->picture(1).presentation().opacity, 0);
  clock.set(first + 1150ms);
  EXPECT_EQ(slide->picture(0).presentation().opacity, 0);
  EXPECT_EQ(slide->picture(1).presentation().opacity, 1);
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

}  // namespace
}  // namespace vorbel
