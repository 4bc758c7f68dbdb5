/*
 * Feeds progress events to the state behind the running view and checks the step, the fraction and
 * the lines it shows. Each event reports a finished run, so the step moves on to the next one.
 * Quick tests measure progress in runs, sustained tests in seconds out of 180. The texts for
 * steps, spoken figures and start times are checked separately at the end.
 */
#include "SpeedTestUI/SpeedTestRunning.h"

#include <gtest/gtest.h>

#include "SpeedTestUI/SpeedTestWords.h"

namespace vorbel {
namespace {

using Step = SpeedTestRunning::Step;
using StepKind = Step::Kind;

// Rate and validity are set apart from each other, since an invalid run may still have a rate.
SpeedTestRun runAt(std::optional<double> rate, bool valid, std::optional<std::string> problem = std::nullopt) {
  SpeedTestRun run;
  run.decodeTokensPerSecond = rate;
  run.isValid = valid;
  run.problem = std::move(problem);
  return run;
}

TEST(SpeedTestRunningTests, QuickRunsAdvanceAndCallTheSpare) {
  SpeedTestRunning fresh("m", SpeedTestMode::quick);
  EXPECT_EQ(fresh.step.kind, StepKind::starting);
  EXPECT_EQ(fresh.totalRuns, 3);
  EXPECT_EQ(fresh.fraction, 0);

  SpeedTestRunning running = fresh;
  running.apply(SpeedTestProgress::unloading());
  running.apply(SpeedTestProgress::warmingUp());
  EXPECT_EQ(running.fraction, 0);
  running.apply(SpeedTestProgress::measuredRun(1, 3, runAt(41.72, true)));
  // Run 1 has finished, so the step already names run 2.
  EXPECT_EQ(running.step, (Step{StepKind::measuring, 2, 3}));
  EXPECT_DOUBLE_EQ(running.fraction, 1.0 / 3);
  running.apply(SpeedTestProgress::measuredRun(2, 3, runAt(10, false, "Stopped after 97 output tokens, under 128.")));
  // The invalid run makes a spare necessary, which raises the total to 4. Two runs of four are
  // done, not two of three.
  EXPECT_DOUBLE_EQ(running.fraction, 2.0 / 4);
  running.apply(SpeedTestProgress::measuredRun(3, 3, runAt(std::nullopt, false)));
  EXPECT_EQ(running.step.kind, StepKind::spare);
  // A second invalid run adds no second spare: the total stays at 4 and three are done.
  EXPECT_DOUBLE_EQ(running.fraction, 3.0 / 4);
  running.apply(SpeedTestProgress::spareRun(runAt(39.94, true)));
  EXPECT_EQ(running.step.kind, StepKind::checking);
  EXPECT_EQ(running.fraction, 1);
  // An invalid run shows its reason instead of its rate of 10, or "No result." when there is no
  // reason. Rates are rounded to one decimal: 41.72 becomes 41.7.
  EXPECT_EQ(running.shownRuns(), (std::vector<std::string>{
                                     "Run 1 of 3: 41.7 tok/s",
                                     "Run 2 of 3: did not count. Stopped after 97 output tokens, under 128.",
                                     "Run 3 of 3: did not count. No result.", "Spare run used: 39.9 tok/s"}));
  EXPECT_EQ(running.stepText(), "Checking the result.");

  SpeedTestRunning five("m", SpeedTestMode::quick);
  five.apply(SpeedTestProgress::measuredRun(1, 5, runAt(40, true)));
  // The total reported with the progress replaces the 3 assumed at the start, so one run of five
  // is 0.2.
  EXPECT_EQ(five.totalRuns, 5);
  EXPECT_DOUBLE_EQ(five.fraction, 0.2);
}

TEST(SpeedTestRunningTests, SustainedRunsFollowTheClock) {
  SpeedTestRunning running("m", SpeedTestMode::sustained);
  running.fraction = 0;
  running.apply(SpeedTestProgress::warmingUp());
  EXPECT_EQ(running.stepText(), "Warming up. This loads the model.");
  running.apply(SpeedTestProgress::sustainedRun(1, 90, runAt(45, true)));
  // 90 s of 180 s, whatever the number of runs. The total in the step below is 0 because the
  // number of runs is not known ahead.
  EXPECT_EQ(running.fraction, 0.5);
  EXPECT_EQ(running.step, (Step{StepKind::sustained, 2, 0, 90}));
  for (int n = 2; n <= 9; ++n) running.apply(SpeedTestProgress::sustainedRun(n, 100 + n, runAt(45, true)));
  // Nine runs have been reported but only the last six are shown, so the list starts at run 4.
  ASSERT_EQ(running.shownRuns().size(), 6u);
  EXPECT_EQ(running.shownRuns().front(), "Run 4: 45.0 tok/s");
  // The last run ends past the 180 s; the fraction stops at 1 instead of 181 / 180.
  running.apply(SpeedTestProgress::sustainedRun(10, 181, runAt(45, true)));
  EXPECT_EQ(running.step.kind, StepKind::checking);
  EXPECT_EQ(running.fraction, 1);
}

TEST(SpeedTestWordsTests, SentencesAndSpokenFigures) {
  // Seconds are rounded to whole numbers, so 59.5 reads as 60 and 0.4 as 0.
  EXPECT_EQ(SpeedTestWords::stepText(Step{StepKind::sustained, 3, 0, 59.5}, "m"), "Run 3 is running, 60 s of 180 s.");
  EXPECT_EQ(SpeedTestWords::stepText(Step{StepKind::sustained, 3, 0, 0.4}, "m"), "Run 3 is running, 0 s of 180 s.");
  EXPECT_EQ(SpeedTestWords::stepText(Step{}, "qwen3:8b"), "Asking Ollama about qwen3:8b.");
  EXPECT_EQ(SpeedTestWords::stepText(Step{StepKind::measuring, 2, 3}, "m"), "Run 2 of 3 is running.");
  // Rates are spoken in full, while "GB" stays as it is. The degree sign follows its number
  // without a space, but "percent" needs one.
  const std::vector<std::pair<StatText, std::string>> spoken{
      {StatText::missing(), "not measured"},      {{"72", "\u00b0F"}, "72\u00b0F"},
      {{"+2.5", "%"}, "+2.5 percent"},            {{"45.2", "tok/s"}, "45.2 tokens per second"},
      {{"0.82", "tok/J"}, "0.82 tokens per joule"}, {{"16", "GB"}, "16 GB"},
  };
  for (const auto& [figure, words] : spoken) EXPECT_EQ(SpeedTestWords::spokenFigure(figure), words);
  // Locale and time zone are passed in, so the text does not depend on the machine's settings. The
  // character before PM is a narrow no-break space, which an ordinary space would not match.
  EXPECT_EQ(SpeedTestWords::startText(WallTime(std::chrono::seconds(1'795'980'600)), "en_US", "UTC"),
            "Nov 29, 7:30\u202fPM");
}

}  // namespace
}  // namespace vorbel
