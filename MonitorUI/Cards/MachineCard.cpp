#include "MonitorUI/Cards/MachineCard.h"

#include "MonitorUI/Cards/CardPieces.h"
#include "MonitorUI/Cards/ExpandedSections.h"
#include "MonitorUI/Cards/MachineCardCompact.h"
#include "MonitorUI/Cards/MachineCardRow.h"
#include "MonitorUI/Cards/MachineCardTiny.h"
#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Charts/Sparkline.h"
#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Controls/ProportionalColumns.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/StateMark.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatKind.h"

namespace vorbel {
namespace {

const CardLabelMetrics kCaption{15, Theme::Size::label, 4, 18};
const CardMetrics kDot{10, 4, true, 15};
// The temperatures row's number sizes, largest first.
constexpr double kTemperatureSizes[] = {Theme::Size::cardTemp, 28, 24};

struct FullCard {
  const MachineCard& card;
  ColorScheme scheme;
  const Theme::Colors& c;
  bool barMoves;

  const MachineCardModel& m() const { return card.model; }
  Color color(ColorToken token) const { return Theme::color(token, scheme); }

  View heatReadout(const CardReading& r, StatKind kind, double numberSize) const {
    const std::string& s = symbolName(kind);
    return HStack(VerticalAlignment::center, 4,
                  {CardIcon{r.iconSymbol(s), color(r.accent()), card.labels, 15, r.showsStateShape(), s},
                   ValueText(r.text, numberSize, Theme::Size::unitBig, FontWeight::semibold, FontWeight::semibold, color(r.numberColor()),
                             std::nullopt, 2)})
        .fixedSize();
  }

  View plainReadout(const StatText& text, StatKind kind, double numberSize) const {
    return HStack(VerticalAlignment::center, 4,
                  {CardIcon{symbolName(kind), color(m().neutralIconColor()), card.labels, 15, false, std::nullopt},
                   ValueText(text, numberSize, Theme::Size::unitSmall, FontWeight::semibold, FontWeight::medium, c.text1, c.text3, 2)})
        .fixedSize();
  }

  // The name of one of the card's keyboard stops: the machine's and the control's.
  std::string stopID(std::string_view control) const { return m().id.rawValue + " " + std::string(control); }

  View divider() const { return Rectangle().fill(c.divider).frame(FixedFrame{.height = 0.5}); }

  View nameBlock(bool wide) const {
    View name = Text(m().name).font(Font::system(Theme::Size::cardName, FontWeight::semibold)).foregroundColor(c.text1).lineLimit(1);
    if (card.onOpenDetail) name = keyboardStop(detailButton(name, card.onOpenDetail), stopID("details"), card.onOpenDetail);
    View subline = Text(m().subline)
                       .font(Font::system(Theme::Size::subline))
                       .foregroundColor(c.text3)
                       .lineLimit(1)
                       .truncationMode(TruncationMode::tail);
    FlexibleFrame frame{.minWidth = 0, .maxWidth = kInfinity, .alignment = Alignment::leading()};
    // In the wide header the second line never makes the header too wide.
    if (wide) frame.idealWidth = 0;
    return VStack(HorizontalAlignment::leading, 2, {name, subline.frame(frame)});
  }

  std::optional<View> pillOrWake() const {
    if (m().presence == MachineCardModel::Presence::offline && card.onWake) {
      return keyboardStop(View(AppButton("Wake", AppButton::Size::compact, AppButton::Role::plain, std::nullopt, std::nullopt,
                                         false, false, false, card.onWake))
                              .fixedSize(),
                          stopID("wake"), card.onWake);
    }
    if (!m().pill) return std::nullopt;
    StateStyle pill = m().pill->style(scheme);
    if (!pill.word) return std::nullopt;
    return View(StateMark{pill, pill.word, Theme::Size::label, true, Theme::Spacing::pillHeight, Theme::Spacing::pillPaddingX,
                          std::nullopt, true});
  }

  View moreOrLess() const {
    if (!m().canExpand() || !card.onToggleExpanded) return View();
    // One stop for both titles, so the focus stays on it as it turns from More to Less.
    return keyboardStop(View(AppButton(card.isExpanded ? "Less" : "More", AppButton::Size::compact, AppButton::Role::plain,
                                       std::nullopt, "chevron.down", card.isExpanded, false, false, card.onToggleExpanded))
                            .fixedSize(),
                        stopID("expand"), card.onToggleExpanded);
  }

  View header() const {
    const std::optional<View> end = pillOrWake();
    View dot = CardDot{m().status.style(scheme), kDot};
    View wide = HStack(VerticalAlignment::center, 12, {dot, nameBlock(true), end.value_or(View()), moreOrLess()});
    ViewList narrow{HStack(VerticalAlignment::center, 12, {dot, nameBlock(false), moreOrLess()})};
    if (end) narrow.push_back(end->padding(Edge::leading, 30));
    return ViewThatFits(FitAxes::horizontal, {wide, VStack(HorizontalAlignment::leading, 6, std::move(narrow))});
  }

  View loadColumn(const CardReading& r, StatKind kind, const std::string& symbol, const std::vector<std::optional<double>>& history) const {
    View sparkline = View(Sparkline(history, 60, color(r.accent()), 1.75, m().sparklinesAreFlat()))
                         .frame(FlexibleFrame{.minWidth = 36, .maxWidth = 72})
                         .frame(FixedFrame{.height = 32});
    return VStack(HorizontalAlignment::leading, 4,
                  {CardLabel{symbol, label(kind), card.labels, kCaption},
                   HStack(VerticalAlignment::center, 8, {heatReadout(r, kind, Theme::Size::cardLoad).layoutPriority(1), Spacer(0), sparkline})});
  }

  View temperatureColumn(const CardReading& r, StatKind kind, const std::string& symbol, const std::string& caption,
                         double numberSize) const {
    return VStack(HorizontalAlignment::leading, 4, {CardLabel{symbol, caption, card.labels, kCaption}, heatReadout(r, kind, numberSize)})
        .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
  }

  View temperaturesRow(double numberSize) const {
    const MachineCardModel& model = m();
    return ProportionalColumns{{1, 1, 1.5}, 8}({temperatureColumn(model.cpuTemp, StatKind::cpuTemp, "cpu", "CPU", numberSize),
                                                temperatureColumn(model.gpuTemp, StatKind::gpuTemp, "custom.graphics.card", "GPU", numberSize),
                                                plainColumn(model.fans, StatKind::fans, numberSize)});
  }

  // The row's figures are never squeezed, so a readout wider than its column would run into the
  // next one. Our system font's digits are wider than those the sizes were chosen for: three
  // Fahrenheit digits at full size do not fit a column of a 376-point card. The row then takes
  // the largest size at which every readout fits its column, keeping the gaps between columns.
  View temperaturesAndFans() const {
    ViewList rows;
    for (double size : kTemperatureSizes) rows.push_back(temperaturesRow(size));
    return ViewThatFits(FitAxes::horizontal, std::move(rows));
  }

  View plainColumn(const StatText& text, StatKind kind, double numberSize) const {
    return VStack(HorizontalAlignment::leading, 4,
                  {CardLabel{std::nullopt, label(kind), card.labels, kCaption}, plainReadout(text, kind, numberSize)});
  }

  View memoryBlock() const {
    ViewList figures{heatReadout(m().memoryPressure, StatKind::memoryPressure, Theme::Size::cardLoad)};
    if (m().memoryUsed) {
      figures.push_back(Text(*m().memoryUsed).font(Font::system(Theme::Size::unitSmall, FontWeight::medium).monospacedDigit()).foregroundColor(c.text3));
    }
    return VStack(HorizontalAlignment::leading, 8,
                  {HStack(VerticalAlignment::center, 8,
                          {CardLabel{std::nullopt, label(StatKind::memoryPressure), card.labels, kCaption}, Spacer(0),
                           HStack(VerticalAlignment::firstTextBaseline, 6, std::move(figures)).layoutPriority(1)}),
                   View(LiveBar{m().memoryBar, color(m().memoryPressure.accent()), c.trackMemory, Theme::Radius::memoryBar, barMoves,
                                LiveLevelPace::snappy})
                       .frame(FixedFrame{.height = Theme::Spacing::memoryBarHeight})
                       .accessibilityHidden()});
  }

  View body() const {
    const MachineCardModel& model = m();
    ViewList rows{
        header(),
        ProportionalColumns{{1, 1}, 16}({loadColumn(model.cpuLoad, StatKind::cpuLoad, "cpu", model.cpuLoadHistory),
                                         loadColumn(model.gpuLoad, StatKind::gpuLoad, "custom.graphics.card", model.gpuLoadHistory)}),
        divider(),
        temperaturesAndFans(),
        divider(),
        memoryBlock(),
        divider(),
        ProportionalColumns{{1, 1, 1}, 8}({plainColumn(model.networkDown, StatKind::networkDown, Theme::Size::netDisk),
                                           plainColumn(model.networkUp, StatKind::networkUp, Theme::Size::netDisk),
                                           plainColumn(model.diskFree, StatKind::diskFree, Theme::Size::netDisk)}),
    };
    if (card.isExpanded) {
      const MachineEntry& entry = model.entry;
      rows.push_back(divider());
      rows.push_back(CPUSection(entry, card.history, card.icons, card.labels));
      rows.push_back(GPUAppsSection(entry, card.icons, card.labels));
      rows.push_back(GPUSection(entry, card.history, card.labels));
      rows.push_back(MemorySection(entry, card.history, card.icons, card.labels));
      rows.push_back(DiskSection(entry, card.icons, card.labels));
    }
    return VStack(HorizontalAlignment::leading, 16, std::move(rows))
        .padding(Theme::Spacing::cardPadding)
        .background(ShapeStyle(c.cardBg), RoundedRectangle(Theme::Radius::card))
        .overlay(RoundedRectangle(Theme::Radius::card).strokeBorder(c.cardBorder, 0.5));
  }
};

}  // namespace

bool MachineCard::operator==(const MachineCard& o) const {
  auto same = [](const auto& a, const auto& b) { return static_cast<bool>(a) == static_cast<bool>(b); };
  return model == o.model && variant == o.variant && labels == o.labels && rowLayout == o.rowLayout && rowWarning == o.rowWarning &&
         rowHeldLevels == o.rowHeldLevels && isExpanded == o.isExpanded && history == o.history && same(icons, o.icons) &&
         same(onToggleExpanded, o.onToggleExpanded) && same(onOpenDetail, o.onOpenDetail) && same(onWake, o.onWake);
}

View MachineCard::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  View content;
  switch (variant) {
    case MachineCardVariant::full:
      content = FullCard{*this, env.colorScheme, Theme::colors(env), liveLevelMoves(env, model.entry)}.body();
      break;
    case MachineCardVariant::compact: content = MachineCardCompact{model, labels}; break;
    case MachineCardVariant::tiny: content = MachineCardTiny{model, labels}; break;
    case MachineCardVariant::row: content = MachineCardRow{model, rowLayout, rowWarning, rowHeldLevels, onOpenDetail}; break;
  }
  return content.environment<SampleBeatKey>(model.entry.lastHeardAt);
}

}  // namespace vorbel
