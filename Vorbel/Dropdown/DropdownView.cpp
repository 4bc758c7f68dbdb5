/*
 * Builds the dropdown's column from the values it was handed: cardRegion() stacks the optional run
 * card and the machine cards, and body() puts the footer below them and adds padding, width and
 * border. Clicks go out through copies of the actions, each tested first because it may be empty.
 * This machine's card also feeds the run card, both for its live runners and for the entry it
 * shows.
 */
#include "Vorbel/Dropdown/DropdownView.h"

#include "MonitorUI/Cards/MachineCard.h"
#include "MonitorUI/Review/RunPerformanceCard.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Vorbel/Dropdown/DropdownFooter.h"
#include "Vorbel/Dropdown/ScrollsWhenCapped.h"

namespace vorbel {

// The card is 376 points wide: the panel's 408 less 16 of padding on each side. Its identity is
// the machine's, so it follows the machine and not the position in the list.
View DropdownView::card(const MachineCardModel& model) const {
  MachineCard card{model};
  card.variant = MachineCardVariant::full;
  card.labels = labels;
  card.rowLayout = definition(FloatingPanelBuiltIn::general);
  card.isExpanded = expanded.contains(model.id);
  // A machine missing from the map, as each one is while the dropdown is closed, leaves the card's
  // history unset.
  if (auto found = histories.find(model.id); found != histories.end()) card.history = found->second;
  card.icons = icons;
  card.onToggleExpanded = [toggle = actions.toggleExpanded, id = model.id] {
    if (toggle) toggle(id);
  };
  if (model.presence != MachineCardModel::Presence::notSetUp) {
    card.onOpenDetail = [show = actions.showDetail, id = model.id] {
      if (show) show(id);
    };
  }
  // Its height changes reach the controller through the hosting view's size report.
  return View(std::move(card)).frame(FixedFrame{.width = contentWidth}).id(ViewId(model.id.rawValue));
}

const MachineCardModel* DropdownView::thisMachine() const {
  for (const MachineCardModel& model : cards) {
    if (model.id == MachineID::thisMac()) return &model;
  }
  return nullptr;
}

// While a folder is followed, while a recorded request is selected, or while live runner
// activity is asked for and this machine has runners.
bool DropdownView::showsRunCard() const {
  if (!review) return false;
  if (review->isFollowing() || review->selectedRequest()) return true;
  if (!review->showsLive()) return false;
  const MachineCardModel* machine = thisMachine();
  if (!machine) return false;
  const MachineEntry& entry = machine->entry;
  // Only a live entry counts, so runners left in the last snapshot of a machine that is no longer
  // live do not bring up the card.
  return entry.status == MachineStatus::live && entry.snapshot && entry.snapshot->runners &&
         !entry.snapshot->runners->empty();
}

// Needs `review` to be set, which showsRunCard() has checked. A followed folder can bring up the
// card without an entry for this machine, hence the optional.
View DropdownView::runCard() const {
  const MachineCardModel* machine = thisMachine();
  RunPerformanceCard card{review, machine ? std::optional<MachineEntry>(machine->entry) : std::nullopt, {}};
  // The review shows in this machine's detail window, in place of its charts.
  card.detail = [review = review, show = actions.showDetail] {
    // Done before the window is asked for, so it opens with the review already chosen.
    if (!review->showsDetails()) review->setShowsDetails(true);
    if (show) show(MachineID::thisMac());
  };
  return View(std::move(card)).frame(FixedFrame{.width = contentWidth}).id(ViewId(std::string("run-performance")));
}

View DropdownView::cardRegion() const {
  ViewList cards;
  if (showsRunCard()) cards.push_back(runCard());
  for (const MachineCardModel& model : this->cards) cards.push_back(card(model));
  View list = VStack(HorizontalAlignment::leading, 16, std::move(cards))
                  .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
  if (!scrolls) return list;
  // The scroll view is the single child that ScrollsWhenCapped measures and places.
  return ScrollsWhenCapped{}({ScrollView(std::move(list))});
}

View DropdownView::body() const {
  const Theme::Colors& colors = Theme::colors(ColorScheme::dark);
  // The border lies over the whole column, so it is kept out of hit testing and clicks reach the
  // cards.
  return VStack(HorizontalAlignment::center, 16,
                {cardRegion(), View(DropdownFooter{readyUpdate, isFloatingPanelOpen, panelLayouts, actions})})
      .padding(padding)
      .frame(FixedFrame{.width = width})
      .overlay(RoundedRectangle(14).strokeBorder(ShapeStyle(colors.dropdownBorder), 0.5).allowsHitTesting(false))
      .colorScheme(ColorScheme::dark);
}

}  // namespace vorbel
