/*
 * Builds the settings section in two steps: rows describes, as plain data, what applies to the
 * review's present state, and body turns each record into a matching control. The handlers in the
 * records hold a reference to the review and change it directly, so the review must outlive them.
 * Nothing is remembered in between, so a change shows once the rows are made again.
 */
#include "MonitorUI/Review/RunReviewSettings.h"

#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/ThemeColors.h"

namespace vorbel {

// The first four rows are unconditional and the rest depend on the review. Rows are filled by
// position, so a field put in the middle of Row shifts the values in every entry here.
std::vector<RunReviewSettings::Row> RunReviewSettings::rows(RunReview& r) {
  using Kind = Row::Kind;
  std::vector<Row> rows;
  rows.push_back({Kind::toggle, "run.live", "Live runner activity", "Show runner observations in the dropdown.",
                  r.showsLive(), true, {}, [&r](bool on) { r.setShowsLive(on); }, {}});
  // An existing pin keeps the switch enabled even when nothing can be pinned now, so that it can
  // still be turned off.
  rows.push_back({Kind::toggle, "run.pin", "Pin speed in the tray",
                  "Follow this recorded model. Closing the review removes the pin.", r.isPinned(),
                  r.canPin() || r.pinnedModel().has_value(), {}, [&r](bool on) { r.pin(on); }, {}});
  rows.push_back({Kind::toggle, "run.notify", "Notify on recorded slowdown",
                  "Report measured slowdown episodes in imported or followed requests.", r.notifies(), true, {},
                  [&r](bool on) { r.setNotifies(on); }, {}});
  rows.push_back({Kind::button, "run.import", "Recorded requests",
                  "Choose a folder of completed Vorbel benchmark JSONL files.", false, true, "Choose folder\u2026", {},
                  [&r] { r.chooseFolder(false); }, "run.folder"});
  // Hiding live activity also hides this row while a folder is followed; the close row below still
  // offers to stop.
  if (r.showsLive() && r.canFollow()) {
    rows.push_back({Kind::button, "run.follow", "Live recorded requests",
                    "Follow new request events in a local recorder folder for this session.", false, true,
                    r.isFollowing() ? "Change Folder\u2026" : "Follow Folder\u2026", {}, [&r] { r.chooseFolder(true); },
                    "run.followFolder"});
  }
  if (r.comparison() || r.isFollowing()) {
    rows.push_back({Kind::toggle, "run.isolated", "Confirm isolated requests",
                    "I recorded these files on one computer and server, one request at a time. Required for a warm comparison.",
                    r.confirmationShown(), true, {}, [&r](bool on) { r.setConfirmed(on); }, {}});
  }
  // One row serves importing, following and a loaded review, and reset ends whichever applies.
  // Following before any comparison exists reads "0 finished requests".
  if (r.comparison() || r.importing() || r.isFollowing()) {
    const std::size_t count = r.comparison() ? r.comparison()->runs.size() : 0;
    rows.push_back({Kind::button, "run.close",
                    r.importing() ? "Reading recordings\u2026" : std::to_string(count) + " finished requests",
                    "Open the dropdown or Details to inspect the recording.", false, true,
                    r.isFollowing() ? "Stop Following" : "Close review", {}, [&r] { r.reset(); }, "run.review"});
  }
  if (r.message()) rows.push_back({Kind::warning, "", *r.message(), "", false, true, {}, {}, {}});
  return rows;
}

View RunReviewSettings::body(BodyContext&) const {
  const std::optional<std::string> title(groupTitle), subtitle(groupSubtitle);
  if (!review) return SettingsGroup(title, subtitle, ViewList{});
  ViewList rows;
  for (Row& row : RunReviewSettings::rows(*review)) {
    switch (row.kind) {
      case Row::Kind::toggle:
        // The getter returns the state captured when the row was built, while the setter goes
        // straight to the review; the records belong to this loop alone, so their strings and
        // handlers can be moved out.
        rows.push_back(SwitchRow({row.identifier, std::nullopt, std::move(row.title), std::move(row.subtitle), std::nullopt,
                                  Binding<bool>([on = row.isOn] { return on; }, std::move(row.toggle)), row.enabled,
                                  std::nullopt, {}}));
        break;
      case Row::Kind::button:
        rows.push_back(SettingsRow(std::move(row.rowIdentifier), std::nullopt, std::move(row.title), std::move(row.subtitle),
                                   SettingsButton({std::move(row.buttonTitle), std::move(row.identifier), std::nullopt,
                                                   false, false, std::move(row.press)})));
        break;
      case Row::Kind::warning:
        // The warning colour is taken from the dark palette whatever the appearance.
        rows.push_back(SettingsWarning(std::move(row.title), "exclamationmark.triangle.fill", Theme::colors(ColorScheme::dark).warm)
                           .padding(EdgeInsets{12, 16, 12, 16}));
        break;
    }
  }
  return SettingsGroup(title, subtitle, std::move(rows));
}

}  // namespace vorbel
