/*
 * Lays out the model lists of the AI models page: loaded models with a memory bar, installed
 * models, the answer of a fit check and a box of worked examples. Data runs one way: the page
 * model's rows arrive with their words, shares and verdicts ready, and the bodies only choose
 * which parts to show, mostly by which optional fields are set. Small shared helpers draw names,
 * sizes and verdicts so that the lists look alike. No state is kept here; the one interactive part
 * is the copy button beside a suggested command.
 */
#include "MonitorUI/Settings/AIModelLists.h"

#include "MonitorUI/Charts/LiveSegmentBar.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Settings/RunnerCard.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Canvas.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

using Model = AIModelsPageModel;

// The theme colours below all come through here, so the lists keep the dark palette whatever the
// appearance.
const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

View text(const std::string& words, double size, Color color, FontWeight weight = FontWeight::regular) {
  return Text(words).font(Font::system(size, weight)).foregroundStyle(color);
}

// Shown in full over as many lines as the words need.
View wrapped(const std::string& words, double size, Color color) { return text(words, size, color).fixedSize(false, true); }

// Decoration only: the name beside it already tells assistive software what the row is.
View modelSymbol(double size) {
  return View(SymbolSource::image(StatName::aiModels.symbol()))
      .font(Font::system(size, FontWeight::semibold))
      .foregroundStyle(dark().text2)
      .accessibilityHidden();
}

// Cutting in the middle keeps both ends of a long name, so names that differ only in their ending
// can still be told apart on one line.
View modelName(const std::string& name, double size) {
  return Text(name)
      .font(Font::system(size, FontWeight::semibold, FontDesign::monospaced))
      .foregroundStyle(dark().text1)
      .lineLimit(1)
      .truncationMode(TruncationMode::middle);
}

View modelSize(const StatText& size) {
  const auto& c = dark();
  return View(ValueText(size, 22, 13, FontWeight::semibold, FontWeight::medium, c.text1, c.text3, 2));
}

// The verdict's pill and why, the same line in every list.
View verdictLine(const ModelVerdict& verdict, Color reasonColor) {
  return HStack(VerticalAlignment::center, 10, {verdictPill(verdict), wrapped(verdict.reason, 13, reasonColor)});
}

// Title and detail are combined into one accessibility element and read in one go. Without a
// detail the title stands alone, and the minimum height keeps the row from collapsing.
View emptyState(const std::string& title, std::optional<std::string> detail) {
  const auto& c = dark();
  ViewList texts{text(title, 16, c.text1, FontWeight::semibold)};
  if (detail) texts.push_back(text(*detail, 13, c.text3));
  return HStack(VerticalAlignment::center, 8,
                {View(SymbolSource::image(StatName::aiModels.symbol())).foregroundStyle(c.text2).accessibilityHidden(),
                 VStack(HorizontalAlignment::leading, 2, std::move(texts))})
      .padding(Edge::horizontal, 16)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 52, .alignment = Alignment::leading()})
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

// The header trait lets assistive software jump from group to group.
View groupHeader(const std::string& name) {
  return text(name, 13, dark().text2, FontWeight::semibold)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
      .padding(EdgeInsets{12, 16, 8, 16})
      .accessibilityAddTraits(AccessibilityTrait::isHeader);
}

ViewList installedRows(const std::vector<Model::InstalledRow>& rows) {
  ViewList views;
  // The row's own id, not its position, identifies the view, so a row stays the same one when
  // others come or go around it.
  for (const auto& row : rows) views.push_back(View(InstalledRowView{row}).id(ViewId(row.id)));
  return views;
}

View modelBar(const Model::ModelRow& row, bool moves) {
  const auto& c = dark();
  ViewList layers{View(LiveSegmentBar{{{row.gpuShare, c.coreA}}, 0, c.trackApp, 14, 4, std::nullopt, moves})};
  if (row.cpuShare > 0) {
    const double gpu = row.gpuShare;
    const double cpu = row.cpuShare;
    // The stripes are placed in points, so the real width has to be read first. The shares are
    // captured as copies because the closure may run after the row reference is gone. The height
    // of 14 and corner of 4 repeat the bar's own numbers and must change with them.
    layers.push_back(GeometryReader([gpu, cpu](const GeometryProxy& proxy) -> View {
                       const double width = proxy.size.width;
                       return ZStack(Alignment::leading(),
                                     {ZStack(Alignment::center(), {View(dark().netUp), Stripes()})
                                          .frame(FixedFrame{.width = cpu * width, .height = 14})
                                          .clipped()
                                          .offset(gpu * width, 0)})
                           .frame(FixedFrame{.width = width, .height = 14, .alignment = Alignment::leading()});
                     })
                         .frame(FixedFrame{.height = 14})
                         .clipShape(RoundedRectangle(4)));
  }
  // A second bar with no segments and a clear track carries only the limit mark. It is added last
  // so that the stripes cannot cover it.
  layers.push_back(View(LiveSegmentBar{{},
                                       0,
                                       Color::clear(),
                                       14,
                                       4,
                                       LiveSegmentBar::Tick{row.limitShare, c.text1.withOpacity(0.75), Size{2, 20}},
                                       moves}));
  // The height of 20 leaves room for the mark, which is taller than the 14 point bar. The bar is
  // hidden from assistive software because the legend gives its content in words.
  return ZStack(Alignment::center(), std::move(layers)).frame(FixedFrame{.height = 20}).accessibilityHidden();
}

// The swatches repeat the bar's colours, stripes and limit mark, so a change to one belongs in
// both. The CPU entry depends on its text while the striped segment depends on the share, so the
// page model has to supply the two together.
View legend(const Model::ModelRow& row) {
  const auto& c = dark();
  const auto entry = [](View swatch, const std::string& words) {
    return HStack(VerticalAlignment::center, 6, {std::move(swatch), Text(words)});
  };
  ViewList entries{entry(RoundedRectangle(3).fill(c.coreA).frame(FixedFrame{.width = 12, .height = 12}), row.gpuText)};
  if (row.cpuText) {
    entries.push_back(entry(ZStack(Alignment::center(), {View(c.netUp), Stripes()})
                                .frame(FixedFrame{.width = 12, .height = 12})
                                .clipShape(RoundedRectangle(3)),
                            *row.cpuText));
  }
  if (row.limitShare > 0) {
    entries.push_back(entry(Rectangle().fill(c.text1.withOpacity(0.75)).frame(FixedFrame{.width = 2, .height = 12}), "GPU limit"));
  }
  return HStack(VerticalAlignment::center, 16, std::move(entries)).font(Font::system(12)).foregroundStyle(c.text2);
}

// The parts are nested: without a verdict only the substitute words show, and a command appears
// only under a piece of advice, so a command without advice is not shown.
View rowVerdict(const Model::ModelRow& row) {
  const auto& c = dark();
  if (!row.verdict) return text(row.noVerdictWords, 13, c.text2);
  const ModelVerdict& verdict = *row.verdict;
  ViewList parts{verdictLine(verdict, c.text2)};
  if (verdict.next) {
    ViewList advice{wrapped(*verdict.next, 13, c.text3)};
    if (verdict.nextCommand) {
      // The chip and the button get the same string, so what is copied is what is read. The
      // button's identifier comes from the row's id, which keeps the buttons of several rows
      // apart.
      advice.push_back(HStack(VerticalAlignment::center, 8,
                              {CommandChip(*verdict.nextCommand).foregroundStyle(c.text1),
                               View(SettingsCopyButton{*verdict.nextCommand, ModelRowView::copyID(row.id)})
                                   .accessibilityLabel("Copy the command")}));
    }
    parts.push_back(VStack(HorizontalAlignment::leading, 6, std::move(advice)));
  }
  return VStack(HorizontalAlignment::leading, 10, std::move(parts));
}

// The context is the one fixed label. The pin or timer symbol depends on whether the model is kept
// loaded, but it appears only when there is an unload text to go with it.
View detailsLine(const Model::ModelRow& row) {
  const auto label = [](const std::string& symbolName, const std::string& words) {
    return HStack(VerticalAlignment::center, 4, {View(SymbolSource::image(symbolName)).accessibilityHidden(), Text(words)});
  };
  ViewList labels{label("doc.text", row.context)};
  if (row.details) labels.push_back(label("cube", *row.details));
  if (row.unload) labels.push_back(label(row.keptLoaded ? "pin" : "timer", *row.unload));
  return HStack(VerticalAlignment::center, 16, std::move(labels)).font(Font::system(13)).foregroundStyle(dark().text2);
}

}  // namespace

View Stripes() {
  return Canvas([](GraphicsContext& g, Size size) {
           const double w = size.width;
           const double h = size.height;
           Path lines;
           // Lines rise at 45 degrees from the bottom edge, one every 6 points. Starting at -h
           // lets the first end in the top left corner; a start at 0 would leave that corner bare.
           // For a size of 50 by 14, x runs from -14 to 46, which makes 11 lines.
           for (double x = -h; x < w; x += 6) {
             lines.moveTo({x, h});
             lines.addLine({x + h, 0});
           }
           // Lines near both sides run past the edges, so the clip has to be set before the
           // stroke.
           g.clip(Path(Rect{{0, 0}, size}));
           // Translucent black only darkens what lies beneath, so the same stripes work over any
           // fill.
           g.stroke(lines, Color::black().withOpacity(0.28), 3);
         })
      .accessibilityHidden();
}

// Installed models have two possible places: in the main group when showsInstalled is set,
// otherwise in a second group below the loaded ones. The two conditions exclude each other, so a
// model is not listed twice as installed.
View LoadedModels::body() const {
  const auto& c = dark();
  ViewList rows;
  if (model.showsInstalled) {
    if (model.installed.empty()) {
      rows.push_back(emptyState("No models installed", "Pull one with " + std::string(Model::pullPlaceholder)));
    }
    for (View& row : installedRows(model.installed)) rows.push_back(std::move(row));
  } else if (model.noneLoaded) {
    // Reached only when the installed models are not in the main group, so this message never sits
    // beside their rows.
    rows.push_back(emptyState("No models loaded", std::nullopt));
  }
  for (const auto& group : model.groups) {
    rows.push_back(groupHeader(group.name).id(ViewId(std::string(rawValue(group.id)))));
    for (const auto& row : group.rows) rows.push_back(View(ModelRowView{row, moves}).id(ViewId(row.id)));
  }
  ViewList parts{SettingsGroup(model.modelsTitle, model.modelsSubtitle, std::move(rows))};
  if (model.scaleNote) parts.push_back(text(*model.scaleNote, 12, c.text3));
  if (!model.showsInstalled && !model.installed.empty()) {
    parts.push_back(SettingsGroup(std::string(Model::installedTitle), std::string(Model::installedSubtitle),
                                  installedRows(model.installed))
                        .padding(Edge::top, 12));
  }
  // The assumption belongs to the installed rows wherever they are placed, and goes away when
  // there are none.
  if (model.installedAssumption && !model.installed.empty()) parts.push_back(text(*model.installedAssumption, 12, c.text3));
  return VStack(HorizontalAlignment::leading, 8, std::move(parts));
}

View InstalledRowView::body() const {
  const auto& c = dark();
  ViewList parts{HStack(VerticalAlignment::center, 8,
                        {modelSymbol(15),
                         VStack(HorizontalAlignment::leading, 2, {modelName(row.name, 16), text(row.note, 13, c.text3)}),
                         Spacer(8), modelSize(row.size)})};
  // The size line and the advice explain the verdict, so without one the row ends after its head.
  if (row.verdict) {
    parts.push_back(verdictLine(*row.verdict, c.text2));
    parts.push_back(text(row.sizeLine, 13, c.text3));
    if (row.verdict->next) parts.push_back(text(*row.verdict->next, 13, c.text3));
  }
  return VStack(HorizontalAlignment::leading, 8, std::move(parts))
      .padding(EdgeInsets{12, 16, 12, 16})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 60, .alignment = Alignment::leading()})
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

// Row 3 gives "aiModels.row3.copy". The verdict block uses this for its copy button, so both sides
// agree on one spelling.
std::string ModelRowView::copyID(int rowID) { return "aiModels.row" + std::to_string(rowID) + ".copy"; }

View ModelRowView::body() const {
  const auto& c = dark();
  View head = HStack(VerticalAlignment::firstTextBaseline, 8,
                     {modelSymbol(15), modelName(row.name, 16), Spacer(8), modelSize(row.size)});
  // Only the bar takes `moves`; the other parts are fixed text. The text colour set on the whole
  // column is a default for parts that choose none of their own.
  return VStack(HorizontalAlignment::leading, 10, {head, modelBar(row, moves), legend(row), rowVerdict(row), detailsLine(row)})
      .padding(16)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
      .foregroundStyle(c.text1)
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

View FitCheckResult::body() const {
  const auto& c = dark();
  ViewList parts;
  // With no verdict the answer is one line about missing memory data; the size and the assumption
  // are left out because they would support a result that is not there.
  if (!check.verdict) {
    parts.push_back(text(std::string(Model::noMemoryData), 13, c.text2));
  } else {
    parts.push_back(verdictLine(*check.verdict, c.text2));
    parts.push_back(wrapped(check.sizeLine, 13, c.text2));
    if (check.verdict->next) parts.push_back(wrapped(*check.verdict->next, 13, c.text3));
    parts.push_back(wrapped(check.assumption, 13, c.text3));
  }
  return VStack(HorizontalAlignment::leading, 8, std::move(parts))
      .padding(Edge::horizontal, 4)
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

View FitExampleBox::body() const {
  const auto& c = dark();
  ViewList parts{text(example.lead, 13, c.text3, FontWeight::medium)};
  for (const auto& row : example.rows) {
    ViewList line{Text(row.name)
                      .font(Font::system(15, FontWeight::semibold, FontDesign::monospaced))
                      .foregroundStyle(c.text1)
                      .lineLimit(1)
                      .truncationMode(TruncationMode::middle),
                  text(row.size, 15, c.text3, FontWeight::semibold)};
    // Each example ends in either a pill with its reason or the substitute words, so a row is not
    // left without an answer.
    if (row.verdict) {
      line.push_back(verdictPill(*row.verdict));
      line.push_back(wrapped(row.verdict->reason, 13, c.text3));
    } else {
      line.push_back(text(row.noVerdictWords, 13, c.text3));
    }
    // Each example is read as one element, name, size and verdict together.
    parts.push_back(HStack(VerticalAlignment::center, 10, std::move(line))
                        .accessibilityElement(AccessibilityChildBehavior::combine)
                        .id(ViewId(row.id)));
  }
  // The box contains its rows instead of combining them, so they can be visited one by one. The
  // last trait tells assistive software that the content changes often.
  return VStack(HorizontalAlignment::leading, 10, std::move(parts))
      .padding(EdgeInsets{12, 16, 12, 16})
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
      .overlay(RoundedRectangle(12).strokeBorder(c.cardBorder, 1))
      .accessibilityElement(AccessibilityChildBehavior::contain)
      .accessibilityAddTraits(AccessibilityTrait::updatesFrequently);
}

}  // namespace vorbel
