#pragma once
// The alerts page's own rules: "tell me when this stat stays above (or below) this number for
// this many seconds". One card per rule (its stat, the app of an app rule with a picker of
// running apps, direction, value, seconds, Remove) and Add Rule up to the limit. It keeps no
// copy of the rules: each card reads its rule from the settings and each edit finds it again
// by id and writes the list at once.
#include <functional>
#include <optional>
#include <string>

#include "MonitorModel/AppSettings.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Snapshot/ProcessStats.h"

namespace vorbel {

struct AlertRulesGroup {
  // A picker drawn open on one rule with a fixed search text, for pictures.
  struct PicturePicker {
    Uuid rule;
    std::string search;
    bool operator==(const PicturePicker&) const = default;
  };

  AppSettings* settings = nullptr;
  // This machine's latest apps, read only while a picker is open or opens: a page that read them
  // with every picker closed would be made again for every sample.
  std::function<std::optional<ProcessStats>()> processes;
  bool forPicture = false;
  std::function<void(bool)> pickerOpened;  // told when a picker opens or the last one closes
  std::optional<PicturePicker> picturePicker;

  // The rule whose picker shows open: the picture's when there is one, else the user's.
  static std::optional<Uuid> shownOpen(const std::optional<Uuid>& openPicker,
                                       const std::optional<PicturePicker>& picturePicker);
  // What a click on a rule's app button leaves open: that rule's picker, or none when it
  // showed open already.
  static std::optional<Uuid> toggled(const std::optional<Uuid>& shownOpen, const Uuid& rule);

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
