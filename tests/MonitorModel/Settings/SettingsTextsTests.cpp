/*
 * Checks the wording of a few settings texts and the undo point kept after a reset. The date texts
 * take the current time, time zone and locale as arguments, so one fixed moment serves for all of
 * them and the machine's own clock plays no part.
 */
#include <gtest/gtest.h>

#include "MonitorModel/Settings/ResetUndo.h"
#include "MonitorModel/Settings/SettingsWords.h"
#include "MonitorModel/Settings/StatListWords.h"
#include "MonitorModel/Settings/UsageWords.h"

namespace vorbel {
namespace {

using namespace std::chrono;

// 2026-03-05 14:30 UTC.
const system_clock::time_point now = system_clock::time_point(seconds(1'772'721'000));

TEST(SettingsWordsLastChecked, NamesTodayYesterdayOrTheDate) {
  EXPECT_EQ(SettingsWords::lastChecked(std::nullopt, now, "UTC", "en_US"), "Not checked yet");
  // The moment is 14:29:30 and is written as 2:29, so seconds are cut off, not rounded. The
  // character before PM is a narrow no-break space, which an ordinary space would not equal.
  EXPECT_EQ(SettingsWords::lastChecked(now - seconds(30), now, "UTC", "en_US"),
            "Last checked today at 2:29\u202FPM");
  // 23:50 the day before.
  EXPECT_EQ(SettingsWords::lastChecked(now - hours(14) - minutes(40), now, "UTC", "en_US"),
            "Last checked yesterday at 11:50\u202FPM");
  EXPECT_EQ(SettingsWords::lastChecked(now - hours(48), now, "UTC", "en_US"),
            "Last checked Mar 3, 2026 at 2:30\u202FPM");
  // Days are judged and times written in the given zone: 23:00 UTC the day before is 08:00
  // the same day in Tokyo.
  EXPECT_EQ(SettingsWords::lastChecked(now - minutes(930), now, "UTC", "en_US"),
            "Last checked yesterday at 11:00\u202FPM");
  EXPECT_EQ(SettingsWords::lastChecked(now - minutes(930), now, "Asia/Tokyo", "en_US"),
            "Last checked today at 8:00\u202FAM");
}

TEST(SettingsWordsLastSeen, CountsTheModels) {
  const struct {
    int count;
    const char* ending;
  } cases[] = {{0, ", with no models loaded."}, {1, ", with 1 model loaded."}, {3, ", with 3 models loaded."}};
  for (const auto& c : cases) {
    // The sighting is stored in milliseconds, and a finer clock needs an explicit cast to get
    // there.
    EXPECT_EQ(SettingsWords::lastSeen({time_point_cast<milliseconds>(now - seconds(30)), c.count}, now, "UTC", "en_US"),
              std::string("Last seen today at 2:29\u202FPM") + c.ending);
  }
}

TEST(SettingsWordsFixed, ComposedTexts) {
  EXPECT_EQ(UsageWords::sends(), "Sends: windows you open, chip and memory size, AI runners used, rough model sizes.");
  EXPECT_EQ(UsageWords::never(), "Never: readings, model names, your computer's name.");
  EXPECT_EQ(UsageWords::detail(), UsageWords::sends() + "\n" + UsageWords::never());
  EXPECT_EQ(StatListWords::remove("CPU load"), "Remove CPU load");
}

TEST(ResetUndoSteps, KeepsTheUndoPointOnlyUntilAnotherChange) {
  ResetUndo<int> undo;
  // The first value is the one held before the reset, the second the default. The change to 9 that
  // follows is the reset's own result, so the undo point stays.
  undo.didReset(1, 9);
  undo.didChange(9);
  EXPECT_TRUE(undo.canUndo());
  undo.didReset(9, 9);  // a second reset to the default keeps the first undo point
  EXPECT_EQ(undo.undo(), 1);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(undo.undo(), std::nullopt);

  undo.didReset(1, 9);
  // 5 isn't the default, so this counts as a new change and the old value 1 is given up.
  undo.didChange(5);
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(undo.undo(), std::nullopt);

  // Resetting a value already at the default and then changing it leaves no state behind: the
  // object equals a new one.
  undo.didReset(9, 9);
  undo.didChange(3);
  EXPECT_EQ(undo, ResetUndo<int>());
}

}  // namespace
}  // namespace vorbel
