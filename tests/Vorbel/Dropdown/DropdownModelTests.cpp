/*
 * Checks how opening, closing and expanding cards change two shared demands, one for the top lists
 * and one for IOReport parts, and when the cards are rebuilt. The tests hold the same demand
 * objects as the dropdown and read from them what it asked for. Machine data moves only when a
 * test sends it from the source and runs the posted work.
 */
#include <gtest/gtest.h>

#include "MonitorModel/ModelFakes.h"
#include "Vorbel/FedModel.h"
#include "Platform/Base/FakeClock.h"
#include "Vorbel/Dropdown/DropdownModel.h"

namespace vorbel {
namespace {


class DropdownModelTest : public ::testing::Test, protected testing::FedModel {
 protected:
  // The whole map is compared, so a viewer other than the dropdown would fail the test as well.
  std::map<IOReportDemand::Viewer, IOReportParts> dropdownViewer(IOReportParts parts) {
    return {{IOReportDemand::Viewer::dropdown, parts}};
  }

  std::shared_ptr<TopListDemand> topLists = std::make_shared<TopListDemand>(false);
  std::shared_ptr<IOReportDemand> ioReport = std::make_shared<IOReportDemand>();
  // Stays below the two demands, since members are initialised in the order they are declared and
  // this one takes both.
  DropdownModel dropdown{model, topLists, ioReport, clock};
};

TEST_F(DropdownModelTest, OpeningAsksForThePowerAndGPUPartAndClosingRemovesTheViewer) {
  dropdown.setOpen(true);
  EXPECT_TRUE(dropdown.isOpen());
  EXPECT_EQ(ioReport->showing(), dropdownViewer(IOReportParts::powerAndGPU()));
  dropdown.setOpen(false);
  EXPECT_TRUE(ioReport->showing().empty());
  // Telling happens on every set, also an unchanged one.
  ioReport->set(IOReportParts::all(), IOReportDemand::Viewer::dropdown);
  // The dropdown is already closed, so returning early on an unchanged value would leave the parts
  // set just above in place.
  dropdown.setOpen(false);
  EXPECT_TRUE(ioReport->showing().empty());
}

TEST_F(DropdownModelTest, TheTopListsAreWantedOnlyWhileOpenWithACardExpanded) {
  const MachineID studio = MachineID::thisMac(), other{"mini"};
  dropdown.toggleExpanded(studio);
  EXPECT_EQ(dropdown.expanded(), (std::set<MachineID>{studio}));
  EXPECT_FALSE(topLists->shown()) << "expanded while closed";
  dropdown.setOpen(true);
  EXPECT_TRUE(topLists->shown());
  // The second card expands before the first collapses, so one card at least stays expanded
  // throughout.
  dropdown.toggleExpanded(other);
  dropdown.toggleExpanded(studio);
  EXPECT_TRUE(topLists->shown());
  dropdown.toggleExpanded(other);  // the last one collapses
  EXPECT_FALSE(topLists->shown());
  dropdown.toggleExpanded(studio);
  EXPECT_TRUE(topLists->shown());
  dropdown.setOpen(false);  // closing switches them off whatever is expanded
  EXPECT_FALSE(topLists->shown());
  EXPECT_EQ(dropdown.expanded(), (std::set<MachineID>{studio})) << "the expanded cards survive closing";
}

TEST_F(DropdownModelTest, WithoutBoxesOpeningAndExpandingStillWork) {
  DropdownModel bare(model, nullptr, nullptr);
  bare.toggleExpanded(MachineID::thisMac());
  bare.setOpen(true);
  EXPECT_TRUE(bare.isOpen());
  // The fixture's demand stays empty because this model was given none.
  EXPECT_TRUE(ioReport->showing().empty());
}

TEST_F(DropdownModelTest, CardsFollowTheBoardOnlyWhileOpen) {
  model.start();
  main.runUntilIdle();
  EXPECT_TRUE(dropdown.cards().empty()) << "nothing is built before the first opening";
  dropdown.setOpen(true);
  ASSERT_EQ(dropdown.cards().size(), 1u);
  EXPECT_EQ(dropdown.cards().front().presence, MachineCardModel::Presence::waiting);

  dropdown.setOpen(false);
  source->sendLive(1);
  testing::runPosted(main);
  EXPECT_EQ(dropdown.cards().front().presence, MachineCardModel::Presence::waiting) << "closed: untouched";
  dropdown.setOpen(true);
  EXPECT_EQ(dropdown.cards().front().presence, MachineCardModel::Presence::live) << "opening refreshes at once";

  source->sendLive(2);
  testing::runPosted(main);
  EXPECT_EQ(dropdown.cards().front().entry.snapshot->timestamp, testing::wallAt(2)) << "open: every change";
  model.stop();
}

TEST_F(DropdownModelTest, ARefreshOverAnUnchangedBoardTellsNobody) {
  dropdown.setOpen(true);
  bool told = false;
  // The opening has built the cards before the watch begins, so that first build does not count as
  // a change.
  withObservationTracking([&] { return dropdown.cards().size(); }, [&] { told = true; });
  dropdown.refresh();
  dropdown.refresh();
  EXPECT_FALSE(told);
}

}  // namespace
}  // namespace vorbel
