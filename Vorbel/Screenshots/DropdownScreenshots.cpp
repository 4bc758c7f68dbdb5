/*
 * Turns short scene descriptions into dropdown sheets and lists them with the status and name
 * sheets as screenshot entries. dropdownSheet builds a history, derives the machine entry and its
 * card from it, and passes the same store on to the sheet, so card and charts agree. The list and
 * the time format are created on first use and then shared.
 */
#include "Vorbel/Screenshots/DropdownScreenshots.h"

#include <chrono>

#include "MockSource/MockHistory.h"
#include "Platform/Base/Clock.h"

namespace vorbel::DropdownScreenshots {
namespace {

MockHistory standardHistory() { return MockHistory(MockHistory::standardSeed); }

}  // namespace

DropdownSheet dropdownSheet(const DropdownScene& scene) {
  // Stays empty for an online scene, and then no snapshot is dropped.
  MockHistory::Adjust dropLastSeconds;
  if (scene.offline) {
    dropLastSeconds = [](MetricsSnapshot s) -> std::optional<MetricsSnapshot> {
      if (MockHistory::isWithin(30, s.timestamp)) return std::nullopt;
      return s;
    };
  }
  MockHistory mock(MockHistory::standardSeed, dropLastSeconds);
  MachineEntry entry = mock.entry;
  // The missing seconds and the status are set separately, so an offline scene needs both branches
  // on scene.offline.
  if (scene.offline) entry.status = MachineStatus::offline;
  std::set<MachineID> expanded;
  if (scene.expanded) expanded.insert(MachineID::thisMac());
  return DropdownSheet{
      .expanded = std::move(expanded),
      .readyUpdate = scene.readyUpdate,
      .panelOpen = scene.panelOpen,
      .cards = {MachineCardModel::make(entry, mock.store.get(), ContinuousClock::shared().now(), lastSeenFormat())},
      .history = mock.store,
  };
}

const LastSeenFormat& lastSeenFormat() {
  static const LastSeenFormat format{DateFormatStyle::none, DateFormatStyle::short_, "en_US_POSIX",
                                     MockHistory::timeZone()};
  return format;
}

// Scenes name only what differs from the defaults. C++ requires the named fields in declaration
// order, so offline comes before expanded.
const ScreenshotEntries& entries() {
  static const ScreenshotEntries list{
      {"dropdown.png", dropdownSheet({}), std::nullopt},
      {"dropdown-expanded.png", dropdownSheet({.expanded = true}), std::nullopt},
      {"dropdown-expanded-offline.png", dropdownSheet({.offline = true, .expanded = true}), std::nullopt},
      {"dropdown-update-ready.png", dropdownSheet({.readyUpdate = "1.1.0"}), std::nullopt},
      {"dropdown-panel-open.png", dropdownSheet({.panelOpen = true}), std::nullopt},
      {"status-causes.png", StatusCausesSheet{standardHistory(), false}, std::nullopt},
      {"status-causes-celsius.png", StatusCausesSheet{standardHistory(), false}, TemperatureUnit::celsius},
      {"status-causes-long-name.png", StatusCausesSheet{standardHistory(), true}, std::nullopt},
      {"card-name-fit.png", NameFitSheet{standardHistory()}, std::nullopt},
  };
  return list;
}

}  // namespace vorbel::DropdownScreenshots
