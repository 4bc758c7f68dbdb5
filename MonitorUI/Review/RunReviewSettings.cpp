#include "MonitorUI/Review/RunReviewSettings.h"

#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

std::vector<RunReviewSettings::Row> RunReviewSettings::rows(RunReview& r) {
  using Kind = Row::Kind;
  std::vector<Row> rows;
  rows.push_back({Kind::toggle, "run.live", "Live runner activity", "Show runner observations in the dropdown.",
                  r.showsLive(), true, {}, [&r](bool on) { r.setShowsLive(on); }, {}});
  rows.push_back({Kind::toggle, "run.pin", "Pin speed in the menu bar",
                  "Follow this recorded model. Closing the review removes the pin.", r.isPinned(),
                  r.canPin() || r.pinnedModel().has_value(), {}, [&r](bool on) { r.pin(on); }, {}});
  rows.push_back({Kind::toggle, "run.notify", "Notify on recorded slowdown",
                  "Report measured slowdown episodes in imported or followed requests.", r.notifies(), true, {},
                  [&r](bool on) { r.setNotifies(on); }, {}});
  rows.push_back({Kind::button, "run.import", "Recorded requests",
                  "Choose a folder of completed Vorbel benchmark JSONL files.", false, true, "Choose folder\u2026", {},
                  [&r] { r.chooseFolder(false); }});
  if (r.showsLive() && r.canFollow()) {
    rows.push_back({Kind::button, "run.follow", "Live recorded requests",
                    "Follow new request events in a local recorder folder for this session.", false, true,
                    r.isFollowing() ? "Change Folder\u2026" : "Follow Folder\u2026", {}, [&r] { r.chooseFolder(true); }});
  }
  if (r.comparison() || r.isFollowing()) {
    rows.push_back({Kind::toggle, "run.isolated", "Confirm isolated requests",
                    "I recorded these files on one computer and server, one request at a time. Required for a warm comparison.",
                    r.confirmationShown(), true, {}, [&r](bool on) { r.setConfirmed(on); }, {}});
  }
  if (r.comparison() || r.importing() || r.isFollowing()) {
    const std::size_t count = r.comparison() ? r.comparison()->runs.size() : 0;
    rows.push_back({Kind::button, "run.close",
                    r.importing() ? "Reading recordings\u2026" : std::to_string(count) + " finished requests",
                    "Open the dropdown or Details to inspect the recording.", false, true,
                    r.isFollowing() ? "Stop Following" : "Close review", {}, [&r] { r.reset(); }});
  }
  if (r.message()) rows.push_back({Kind::warning, "", *r.message(), "", false, true, {}, {}, {}});
  return rows;
}

View RunReviewSettings::body(BodyContext& cx) const {
  const Theme::Colors& c = Theme::colors(cx.environment());
  ViewList children{Text(std::string(groupTitle)).font(Font::system(13, FontWeight::semibold)),
                    Text(std::string(groupSubtitle)).font(Font::system(11)).foregroundColor(c.text2)};
  if (!review) return VStack(HorizontalAlignment::leading, 6, std::move(children));
  for (const Row& row : rows(*review)) {
    if (row.kind == Row::Kind::warning) {
      children.push_back(HStack(VerticalAlignment::firstTextBaseline, 6,
                                {SymbolSource::image("exclamationmark.triangle.fill").foregroundStyle(c.warm),
                                 Text(row.title).font(Font::system(12))}));
      continue;
    }
    View words = VStack(HorizontalAlignment::leading, 2,
                        {Text(row.title).font(Font::system(13)),
                         Text(row.subtitle).font(Font::system(11)).foregroundColor(c.text2)});
    View control = row.kind == Row::Kind::toggle
                       ? Toggle("", Binding<bool>([on = row.isOn] { return on; }, row.toggle), ToggleStyle::switchStyle)
                       : Button(row.buttonTitle, row.press);
    children.push_back(HStack(VerticalAlignment::center, 12, {words, Spacer(8), control.disabled(!row.enabled)})
                           .accessibilityIdentifier(row.identifier));
  }
  return VStack(HorizontalAlignment::leading, 10, std::move(children));
}

}  // namespace vorbel
