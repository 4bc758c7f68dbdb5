#pragma once
// Changes to a machine entry, for the views the detail window builds again with every sample and
// compares with the ones before: a view must differ after a change to what it shows, and only
// then (a reading it does not show, such as the process lists, leaves it equal).
#include "ZidedezUzar/Board/MachineEntry.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace vorbel::test_support {

struct EntryChange {
  const char* name;
  std::function<void(std::optional<MachineEntry>&)> change;
  bool differs;
};

// For each change to `start`, whether the view `make` builds of the changed entry differs from
// the one it built before; `what` names the view in failures.
template <typename Make>
void expectDiffersOnlyWithWhatItShows(const std::optional<MachineEntry>& start, const std::vector<EntryChange>& changes,
                                      Make make, const char* what = "") {
  for (const EntryChange& c : changes) {
    std::optional<MachineEntry> entry = start;
    const auto before = make(entry);
    c.change(entry);
    EXPECT_EQ(!(make(entry) == before), c.differs) << what << c.name;
  }
}

}  // namespace vorbel::test_support
