/*
 * Checks what the dropdown's root hands its view: cards, histories, floating panel layouts and the
 * review. Each test builds a root over pointers to a card model, the settings and the router, then
 * reads content(), which follows their state at the time of the call.
 */
#include <gtest/gtest.h>

#include "Platform/Base/TempFolder.h"
#include "Vorbel/Dropdown/DropdownRoot.h"
#include "Vorbel/FedModel.h"
#include "Vorbel/LoadedReview.h"

namespace vorbel {
namespace {

using testing::TempFolder;

class DropdownRootTest : public ::testing::Test, protected testing::FedModel {
 protected:
  TempFolder folder;
  // A second app model on the same source, with a history file for each name in the temporary
  // folder. The folder is declared first and so outlives it.
  AppModel withHistories{{source}, [this](const std::string& name) {
                           return std::optional<HistoryFile>(HistoryFile(folder.path() / ("history-" + name + ".bin")));
                         },
                         clock, main, wall, [] { return std::string("UTC"); }};
  DefaultsStore defaults{"com.kelmora.vorbel", folder.path()};
  AppSettings settings{defaults, {"/usr/bin/vorbel"}, "en_US"};
  WindowRouter router{settings, nullptr};
};

TEST_F(DropdownRootTest, AClosedDropdownHandsItsViewNoHistory) {
  DropdownModel cards(withHistories, nullptr, nullptr, clock);
  const DropdownRoot root{&cards, &settings, nullptr, &router, {}};
  // Shows that a history exists, so the empty list below comes from the dropdown being closed.
  ASSERT_TRUE(withHistories.history(MachineID::thisMac()));
  cards.refresh();
  EXPECT_TRUE(root.content().histories.empty());
  cards.setOpen(true);
  EXPECT_EQ(root.content().histories.size(), 1u);
  EXPECT_EQ(root.content().cards.size(), 1u);
}

TEST_F(DropdownRootTest, WithoutALiveCardOfThisMachineTheBatteryIsUnknown) {
  DropdownModel cards(model, nullptr, nullptr, clock);
  cards.setOpen(true);
  // The source has sent no reading, so the answer is unknown and not "no battery"; the layout
  // choices below are expected to be made from that same unknown.
  EXPECT_EQ(thisMachineHasBattery(cards.cards()), std::nullopt);
  const DropdownRoot root{&cards, &settings, nullptr, &router, {}};
  EXPECT_EQ(root.content().panelLayouts,
            FloatingPanelLayoutChoice::choices(settings.floatingPanelLayouts(), std::nullopt));
  EXPECT_FALSE(root.content().isFloatingPanelOpen) << "no floating panel yet";
}

// Recorded runs belong to real sampling: on the mock source the dropdown gets no review.
TEST_F(DropdownRootTest, TheReviewIsHandedOnlyOnTheLiveSource) {
  testing::LoadedReview loaded(main);
  router.setReview(&loaded.review);
  DropdownModel cards(model, nullptr, nullptr, clock);
  EXPECT_EQ((DropdownRoot{&cards, &settings, nullptr, &router, {}}.content().review), &loaded.review);
  // Same store and same review as above; only the -mock argument differs, so it alone withholds
  // the review.
  AppSettings mock{defaults, {"/usr/bin/vorbel", "-mock"}, "en_US"};
  EXPECT_EQ((DropdownRoot{&cards, &mock, nullptr, &router, {}}.content().review), nullptr);
}

}  // namespace
}  // namespace vorbel
