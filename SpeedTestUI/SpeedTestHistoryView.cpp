/*
 * Shows the kept results as a list, with the detail of one selected result or a comparison of two
 * below it. The rows hold no selection of their own: their buttons call the window model, and body
 * reads the model's history and selection again to decide how each row looks and what follows the
 * list. Only the question before a deletion is local state, and the model is told to remove an
 * entry once the dialog's button is pressed. The comparison table formats both results through the
 * same helpers, so a figure missing on one side still keeps its row.
 */
#include "SpeedTestUI/SpeedTestHistoryView.h"

#include <algorithm>

#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Grid.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "SpeedTestEngine/SpeedTestFigures.h"
#include "SpeedTestUI/SpeedTestCard.h"
#include "SpeedTestUI/SpeedTestResultPanel.h"
#include "SpeedTestUI/SpeedTestTraceView.h"
#include "SpeedTestUI/SpeedTestWords.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {
namespace {

constexpr double kRowHeight = 40;
constexpr double kListCap = 236;
constexpr double kNameWidth = 120;
constexpr double kColumnWidth = 240;

// A stop of the keyboard's Tab walk, named by its row's entry and its title.
View compactButton(const std::string& entry, std::string title, std::optional<std::string> symbol, bool isOn,
                   std::function<void()> action) {
  // Built before title is moved away below. The entry's id in front keeps the stops of equally
  // titled buttons in different rows apart.
  std::string stop = entry + " " + title;
  return keyboardStop(View(AppButton(std::move(title), AppButton::Size::compact, AppButton::Role::plain, std::move(symbol),
                                     std::nullopt, false, isOn, false, std::move(action))),
                      std::move(stop));
}

}  // namespace

// The shape has no size of its own: the first frame lets it fill the width offered and the second
// fixes it at half a point high.
View speedTestDivider(const EnvironmentValues& environment) {
  return Rectangle()
      .fill(Theme::colors(environment).divider)
      .frame(FlexibleFrame{.maxWidth = kInfinity})
      .frame(FixedFrame{.height = 0.5});
}

View speedTestNotice(const std::string& symbol, const std::string& text, const EnvironmentValues& environment) {
  // fixedSize frees only the vertical direction, so a long text wraps at the width it is given and
  // grows in height without being cut off. Symbol and text align on the first line's baseline.
  return HStack(VerticalAlignment::firstTextBaseline, 8,
                {Image::symbol(symbol).accessibilityHidden(), Text(text).fixedSize(false, true)})
      .font(Font::system(14, FontWeight::medium))
      .foregroundStyle(Theme::colors(environment).text1)
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

View SpeedTestHistoryView::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  // Holds the entry whose deletion awaits an answer, and is empty while no question is open.
  State<std::optional<SpeedTestHistoryEntry>> askingToDelete = cx.state(std::optional<SpeedTestHistoryEntry>());
  // The button handlers copy this plain pointer and run long after body returns, so the model must
  // outlive the view.
  SpeedTestWindowModel* m = model;
  const std::vector<SpeedTestHistoryEntry>& entries = m->history.get();
  const std::vector<std::string>& selection = m->historySelection.get();

  ViewList parts;
  if (!entries.empty()) {
    parts.push_back(Text(std::string(SpeedTestWords::historyHint)).font(Font::system(13)).foregroundColor(c.text2));
    ViewList rows;
    for (const SpeedTestHistoryEntry& entry : entries) {
      // The selection's size gives a row its meaning. With only A selected, A is alone and opens
      // its detail; with A and B selected, both are compared and neither is alone. Either way the
      // row gets the tinted background.
      const bool selected = std::find(selection.begin(), selection.end(), entry.id) != selection.end();
      const bool alone = selection.size() == 1 && selected;
      const bool compared = selected && selection.size() == 2;
      // The figures are formatted anew on each pass, so the rows follow the current temperature
      // unit.
      const SpeedTestFigures figures(entry.result, currentTemperatureUnit());
      const std::string rowLabel = SpeedTestWords::historyRowLabel(entry.result, env.locale, env.timeZone);
      // The columns have fixed widths, since each row is a stack of its own and would otherwise
      // not line up with its neighbours. A long model name is cut in the middle, which keeps both
      // its start and its ending readable.
      View label =
          HStack(VerticalAlignment::center, 10,
                 {Image::symbol(alone ? "chevron.right.circle.fill" : "circle")
                      .font(Font::system(12))
                      .foregroundStyle(alone ? c.text1 : c.text3),
                  View(SpeedTestVerdictMark{entry.result.verdict.status, std::nullopt, 13})
                      .frame(FixedFrame{.width = 80, .alignment = Alignment::leading()}),
                  Text(SpeedTestWords::startText(entry.result.startTime, env.locale, env.timeZone))
                      .frame(FixedFrame{.width = 124, .alignment = Alignment::leading()}),
                  Text(entry.result.identity.model)
                      .font(Font::system(14, FontWeight::regular, FontDesign::monospaced))
                      .lineLimit(1)
                      .truncationMode(TruncationMode::middle)
                      .frame(FixedFrame{.width = 120, .alignment = Alignment::leading()}),
                  Text(std::string(SpeedTestWords::modeName(entry.result.mode)))
                      .frame(FixedFrame{.width = 76, .alignment = Alignment::leading()}),
                  Text(appendingUnit(figures.decode))
                      .monospacedDigit()
                      .frame(FixedFrame{.width = 80, .alignment = Alignment::trailing()})})
              .font(Font::system(14))
              .foregroundStyle(c.text1)
              .contentShape(Rectangle());
      // The id is copied into the handler because the reference to entry ends with this pass of
      // the loop. The stop is named by the bare id, which keeps it distinct from the row's two
      // compact buttons, whose names add a title.
      View labelButton = keyboardStop(Button(label, [m, id = entry.id] { m->select(id); }).buttonStyle(ButtonStyle::plain),
                                      entry.id)
                             .accessibilityLabel(rowLabel)
                             .accessibilityAddTraits(alone ? AccessibilityTrait::isSelected : AccessibilityTrait::none);
      // Compare and Delete sit beside the label's button and not inside it, so pressing them
      // doesn't also select the row. Their accessibility labels repeat the row's description,
      // because the bare titles are the same in every row.
      rows.push_back(
          HStack(VerticalAlignment::center, 10,
                 {labelButton,
                  compactButton(entry.id, std::string(SpeedTestWords::compare), std::nullopt, compared,
                                [m, id = entry.id] { m->toggleCompare(id); })
                      .accessibilityLabel(std::string(SpeedTestWords::compare) + ", " + rowLabel)
                      .accessibilityAddTraits(compared ? AccessibilityTrait::isSelected : AccessibilityTrait::none),
                  compactButton(entry.id, std::string(SpeedTestWords::deleteTitle), "trash", false,
                                [askingToDelete, entry] { askingToDelete.set(entry); })
                      .accessibilityLabel(std::string(SpeedTestWords::deleteTitle) + ", " + rowLabel)})
              .padding(Edge::horizontal, 10)
              .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = kRowHeight, .maxHeight = kRowHeight,
                                   .alignment = Alignment::leading()})
              .background(ShapeStyle(selected ? c.cardBg : Color::sRGB(0, 0, 0, 0)), RoundedRectangle(6))
              .id(ViewId(entry.id)));
    }
    View list = VStack(HorizontalAlignment::leading, 2, std::move(rows));
    // A picture can't be scrolled, so there the list keeps its full height.
    if (!forPicture) {
      // A row takes 40 points plus 2 of spacing, so 44 for each leaves a little slack. Five
      // entries get 220 points; six would get 264 and are held at 236, less than the 250 their
      // rows need, so the list scrolls.
      const double height = std::min(static_cast<double>(entries.size()) * 44, kListCap);
      list = ScrollView(list).frame(FixedFrame{.height = height});
    }
    parts.push_back(list);

    // The model decides what goes under the list. first is read without a check for both kinds and
    // second for a comparison, so historyView must fill them whenever it reports that kind; with
    // any other kind nothing is added.
    const SpeedTestWindowModel::HistoryView shown = m->historyView();
    if (shown.kind == SpeedTestWindowModel::HistoryView::Kind::one) {
      parts.push_back(VStack(HorizontalAlignment::leading, 18,
                             {speedTestDivider(env),
                              View(SpeedTestResultPanel{shown.first->result})
                                  .frame(FixedFrame{.width = 360, .alignment = Alignment::leading()}),
                              View(SpeedTestTraceView{SpeedTestTraceCharts(shown.first->result, currentTemperatureUnit()), width})}));
    } else if (shown.kind == SpeedTestWindowModel::HistoryView::Kind::compare) {
      // Both results go into one set of charts, so they are drawn together and not as two separate
      // views.
      const SpeedTestTraceCharts pair(shown.first->result, shown.second->result, currentTemperatureUnit());
      parts.push_back(VStack(HorizontalAlignment::leading, 18,
                             {speedTestDivider(env), View(SpeedTestCompareTable{shown.first->result, shown.second->result}),
                              View(SpeedTestTraceView{pair, width})}));
    }
  } else {
    parts.push_back(speedTestNotice("clock.arrow.circlepath", std::string(SpeedTestWords::historyEmpty), env));
  }
  // Stands outside the branch above, so a message also appears when the list is empty, for example
  // after the last entry has gone.
  if (const auto& message = m->historyMessage.get()) parts.push_back(speedTestNotice("exclamationmark.triangle", *message, env));

  const auto pending = askingToDelete.get();
  std::vector<DialogButton> buttons;
  if (pending) {
    // The button exists only while an entry is pending. It copies the id, so it still names the
    // right result if closing the dialog clears the state before the action runs.
    buttons.push_back({std::string(SpeedTestWords::deleteTitle), ButtonRole::destructive, [m, id = pending->id] { m->remove(id); }});
  }
  // Whether the dialog shows is derived from the pending entry, so the two can't disagree. Closing
  // it clears the entry; a request to show it is ignored, since there would be no entry to ask
  // about.
  Binding<bool> presented([askingToDelete] { return askingToDelete.get().has_value(); },
                          [askingToDelete](bool shown) {
                            if (!shown) askingToDelete.set(std::nullopt);
                          });
  // The dialog hangs on the whole stack and not on a row, so one dialog serves every entry.
  return VStack(HorizontalAlignment::leading, 18, std::move(parts))
      .confirmationDialog(std::string(SpeedTestWords::deleteQuestion), presented, std::move(buttons),
                          std::string(SpeedTestWords::deleteNote));
}

// Builds one row per figure with the results side by side as A and B. The lambdas narrow step by
// step: figureRow and textRow work out the shown text, the missing flag and the spoken form, and
// row lays them out.
View SpeedTestCompareTable::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  const TemperatureUnit unit = currentTemperatureUnit();
  // Both sides are formatted with the one unit read above, so their temperatures can be compared
  // directly.
  const SpeedTestFigures a(first, unit), b(second, unit);
  const auto header = [&](const std::string& letter, const SpeedTestResult& result) {
    return VStack(HorizontalAlignment::leading, 2,
                  {Text(letter + ": " + result.identity.model).font(Font::system(14, FontWeight::semibold)).foregroundColor(c.text1),
                   Text(SpeedTestWords::startText(result.startTime, env.locale, env.timeZone) + " \u00b7 " +
                        std::string(SpeedTestWords::modeName(result.mode)))
                       .font(Font::system(13))
                       .foregroundColor(c.text2)})
        .accessibilityElement(AccessibilityChildBehavior::combine);
  };
  // Inside this lambda first and second are the shown texts and hide the members of the same
  // names. The missing flags travel separately from the text, so the cell can be styled without
  // parsing it.
  const auto row = [&](const std::string& name, const std::string& first, bool firstMissing, const std::string& second,
                       bool secondMissing, const std::string& spokenFirst, const std::string& spokenSecond) {
    // The row is spoken as a single sentence, such as "Decode, A" with its figure and then "B"
    // with its own, so the listener needn't keep track of columns.
    return speedTestTableRow(name, kNameWidth, {speedTestValue(first, firstMissing, env), speedTestValue(second, secondMissing, env)},
                             kColumnWidth, name + ", A " + spokenFirst + ", B " + spokenSecond, env);
  };
  const auto figureRow = [&](const std::string& name, const StatText& x, const StatText& y) {
    return row(name, appendingUnit(x), x.isMissing(), appendingUnit(y), y.isMissing(), SpeedTestWords::spokenFigure(x),
               SpeedTestWords::spokenFigure(y));
  };
  // Plain texts carry no missing flag, so the placeholder itself is compared; the same text is
  // both shown and spoken.
  const auto textRow = [&](const std::string& name, const std::string& x, const std::string& y) {
    return row(name, x, x == StatFormat::missing, y, y == StatFormat::missing, x, y);
  };
  // The empty spacer takes the width of the name column, which puts the A and B headings above
  // their values.
  ViewList rows{HStack(VerticalAlignment::top, 16,
                       {Spacer(0).frame(FixedFrame{.width = kNameWidth}),
                        header("A", first).frame(FixedFrame{.width = kColumnWidth, .alignment = Alignment::leading()}),
                        header("B", second).frame(FixedFrame{.width = kColumnWidth, .alignment = Alignment::leading()})}),
                             textRow("Verdict", std::string(SpeedTestVerdictStyle::word(first.verdict.status)),
                                     std::string(SpeedTestVerdictStyle::word(second.verdict.status))),
                             figureRow("Decode", a.decode, b.decode),
                             figureRow("Prompt", a.prompt, b.prompt),
                             figureRow("First token", a.firstToken, b.firstToken),
                             figureRow("Load", a.load, b.load),
                             figureRow("Per joule", a.perJoule, b.perJoule),
                             figureRow("Peak GPU temp", a.peakGPU, b.peakGPU)};
  // One sustained result is enough to add these rows; the other side then shows the missing
  // placeholder in each.
  if (a.sustained || b.sustained) {
    // The member pointer lets one lambda serve three figures and keeps the check for an absent
    // sustained part in one place.
    const auto part = [](const SpeedTestFigures& f, StatText SpeedTestFigures::Sustained::*member) {
      return f.sustained ? (*f.sustained).*member : StatText::missing();
    };
    using S = SpeedTestFigures::Sustained;
    rows.push_back(figureRow("First minute", part(a, &S::firstMinute), part(b, &S::firstMinute)));
    rows.push_back(figureRow("Last minute", part(a, &S::lastMinute), part(b, &S::lastMinute)));
    rows.push_back(figureRow("Change", part(a, &S::change), part(b, &S::change)));
    // The thermal rise is a finished string and not a StatText, so it needs its own accessor and
    // goes through textRow.
    const auto rise = [](const SpeedTestFigures& f) {
      return f.sustained ? f.sustained->thermalRise : std::string(StatFormat::missing);
    };
    rows.push_back(textRow("Thermal rise", rise(a), rise(b)));
  }
  return VStack(HorizontalAlignment::leading, 8, std::move(rows));
}

}  // namespace vorbel
