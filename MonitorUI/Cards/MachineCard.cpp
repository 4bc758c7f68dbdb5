/*
 * Draws a machine in the form its variant asks for. The full card is put together here from small
 * comparable parts, each built with the fields it shows, and the detail sections follow them while
 * the card is expanded; the compact, tiny and row forms are handed to types of their own. FullCard
 * reads the card's model and actions and passes colours and label mode to the parts through
 * CardStyle. MachineCard::body reads the environment once and sets the time the machine was last
 * heard on whatever form it returns.
 */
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

// The full card's sizes for the captions and the dot, which it shares as pieces with the compact
// card: icons of 15, a gap of 4 and a caption height of 18, and a dot of 10 with a halo of 4.
const CardLabelMetrics kCaption{15, Theme::Size::label, 4, 18};
const CardMetrics kDot{10, 4, true, 15};
// The temperatures row's number sizes, largest first.
constexpr double kTemperatureSizes[] = {Theme::Size::cardTemp, 28, 24};

// Actions and providers compare by whether they are there: new closures come with every sample.
template <class T>
bool samePresence(const T& a, const T& b) {
  // Two different closures that are both set count as equal; a set one and an empty one do not. A
  // change of closure alone is therefore no change to the view that holds it.
  return static_cast<bool>(a) == static_cast<bool>(b);
}

// How every part of the full card draws: its colours and how its labels show.
struct CardStyle {
  // Held as a value so that a switch between light and dark makes each part unequal to its
  // predecessor, and so that the parts' body() needs no BodyContext.
  ColorScheme scheme = ColorScheme::dark;
  LabelMode labels = LabelMode::both;

  bool operator==(const CardStyle&) const = default;
  const Theme::Colors& c() const { return Theme::colors(scheme); }
  Color color(ColorToken token) const { return Theme::color(token, scheme); }

  // The icon takes the reading's accent and the figure its number colour, two separate tokens. The
  // fixed size keeps the readout at its natural width, which is what lets the temperatures row
  // notice that a number size is too wide.
  View heatReadout(const CardReading& r, StatKind kind, double numberSize) const {
    const std::string& s = symbolName(kind);
    return HStack(VerticalAlignment::center, 4,
                  {CardIcon{r.iconSymbol(s), color(r.accent()), labels, 15, r.showsStateShape(), s},
                   ValueText(r.text, numberSize, Theme::Size::unitBig, FontWeight::semibold, FontWeight::semibold, color(r.numberColor()),
                             std::nullopt, 2)})
        .fixedSize();
  }

  // A figure without a heat level under its caption; its icon in `iconColor`.
  View plainColumn(const StatText& text, StatKind kind, double numberSize, ColorToken iconColor) const {
    // Unlike heatReadout this passes a second, dimmer colour and a lighter second weight, and the
    // icon never carries a state shape.
    View readout = HStack(VerticalAlignment::center, 4,
                          {CardIcon{symbolName(kind), color(iconColor), labels, 15, false, std::nullopt},
                           ValueText(text, numberSize, Theme::Size::unitSmall, FontWeight::semibold, FontWeight::medium, c().text1,
                                     c().text3, 2)})
                       .fixedSize();
    // The caption gets no symbol of its own, as the kind's symbol already stands beside the
    // figure.
    return VStack(HorizontalAlignment::leading, 4, {CardLabel{std::nullopt, label(kind), labels, kCaption}, readout});
  }
};

// The card's parts below are views of their own, each holding only what it shows: a sample
// that leaves a part's figures alone neither builds nor compares that part again.

// The status dot, name and second line, the pill or Wake, and More/Less.
struct CardHeader {
  CardStyle style;
  MachineID id;
  std::string name;
  std::string subline;
  bool isOffline = false;
  StateLook status;
  // May be set and still draw nothing: pillOrWake leaves it out when its style has no word.
  std::optional<StateLook> pill;
  bool canExpand = false;
  bool isExpanded = false;
  // An empty action means the control is not offered: the name is then plain text, and More/Less
  // or Wake is left out.
  std::function<void()> onToggleExpanded;
  std::function<void()> onOpenDetail;
  std::function<void()> onWake;

  // Actions compare by presence only, as the card's own do.
  bool operator==(const CardHeader& o) const {
    // Written out by hand because std::function has no comparison between two functions. A field
    // added to the header must be added here too, or a change in it alone would go unnoticed.
    return style == o.style && id == o.id && name == o.name && subline == o.subline && isOffline == o.isOffline &&
           status == o.status && pill == o.pill && canExpand == o.canExpand && isExpanded == o.isExpanded &&
           samePresence(onToggleExpanded, o.onToggleExpanded) && samePresence(onOpenDetail, o.onOpenDetail) &&
           samePresence(onWake, o.onWake);
  }

  // The name of one of the card's keyboard stops: the machine's and the control's.
  std::string stopID(std::string_view control) const { return id.rawValue + " " + std::string(control); }

  View nameBlock(bool wide) const {
    const Theme::Colors& c = style.c();
    View title = Text(name).font(Font::system(Theme::Size::cardName, FontWeight::semibold)).foregroundColor(c.text1).lineLimit(1);
    // The name becomes a button and a keyboard stop only when there is something to open.
    if (onOpenDetail) title = keyboardStop(detailButton(title, onOpenDetail), stopID("details"));
    View second = Text(subline)
                      .font(Font::system(Theme::Size::subline))
                      .foregroundColor(c.text3)
                      .lineLimit(1)
                      .truncationMode(TruncationMode::tail);
    // The minimum of 0 lets a long second line be cut at its tail, and the unlimited maximum takes
    // up the free width, which moves the controls to the trailing edge.
    FlexibleFrame frame{.minWidth = 0, .maxWidth = kInfinity, .alignment = Alignment::leading()};
    // In the wide header the second line never makes the header too wide.
    if (wide) frame.idealWidth = 0;
    // With no ideal width for the second line, the choice between the wide and narrow headers in
    // body() rests on the name and the controls, however long that line is.
    return VStack(HorizontalAlignment::leading, 2, {title, second.frame(frame)});
  }

  // Wake takes the place of the pill on an offline card that has a wake action; an offline card
  // without one still shows its pill. The result is empty instead of an empty view, so that body()
  // can tell when the narrow header needs no second row.
  std::optional<View> pillOrWake() const {
    if (isOffline && onWake) {
      return keyboardStop(View(AppButton("Wake", AppButton::Size::compact, AppButton::Role::plain, std::nullopt, std::nullopt,
                                         false, false, false, onWake))
                              .fixedSize(),
                          stopID("wake"));
    }
    if (!pill) return std::nullopt;
    StateStyle look = pill->style(style.scheme);
    if (!look.word) return std::nullopt;
    return View(StateMark{look, look.word, Theme::Size::label, true, Theme::Spacing::pillHeight, Theme::Spacing::pillPaddingX,
                          std::nullopt, true});
  }

  View moreOrLess() const {
    // Both are needed: a model that has something to expand and an action to call. Otherwise an
    // empty view stands in.
    if (!canExpand || !onToggleExpanded) return View();
    // One stop for both titles, so the focus stays on it as it turns from More to Less.
    return keyboardStop(View(AppButton(isExpanded ? "Less" : "More", AppButton::Size::compact, AppButton::Role::plain,
                                       std::nullopt, "chevron.down", isExpanded, false, false, onToggleExpanded))
                            .fixedSize(),
                        stopID("expand"));
  }

  View body() const {
    // Worked out once, since both candidate headers use it.
    const std::optional<View> end = pillOrWake();
    View dot = CardDot{status.style(style.scheme), kDot};
    // Here a missing pill or Wake becomes an empty view in the row; in the narrow header below,
    // its whole row is left out.
    View wide = HStack(VerticalAlignment::center, 12, {dot, nameBlock(true), end.value_or(View()), moreOrLess()});
    ViewList narrow{HStack(VerticalAlignment::center, 12, {dot, nameBlock(false), moreOrLess()})};
    if (end) narrow.push_back(end->padding(Edge::leading, 30));
    // The wide header is listed first because the first candidate that fits is taken. The narrow
    // one moves the pill or Wake under the name, which leaves the name more width.
    return ViewThatFits(FitAxes::horizontal, {wide, VStack(HorizontalAlignment::leading, 6, std::move(narrow))});
  }
};

// CPU and GPU load, each with its sparkline of the last five minutes.
struct CardLoads {
  CardStyle style;
  CardReading cpuLoad;
  CardReading gpuLoad;
  std::vector<std::optional<double>> cpuLoadHistory;
  std::vector<std::optional<double>> gpuLoadHistory;
  bool sparklinesAreFlat = false;

  // The histories are compared point by point, so a shift in either series makes the part unequal
  // even when both load figures stay the same.
  bool operator==(const CardLoads&) const = default;

  View loadColumn(const CardReading& r, StatKind kind, const std::string& symbol, const std::vector<std::optional<double>>& history) const {
    // The line takes the same accent as the readout's icon. Its width may vary from 36 to 72, and
    // as the readout has the higher layout priority, the chart is what narrows when the column is
    // tight.
    View sparkline = View(Sparkline(history, 60, style.color(r.accent()), 1.75, sparklinesAreFlat))
                         .frame(FlexibleFrame{.minWidth = 36, .maxWidth = 72})
                         .frame(FixedFrame{.height = 32});
    return VStack(HorizontalAlignment::leading, 4,
                  {CardLabel{symbol, label(kind), style.labels, kCaption},
                   HStack(VerticalAlignment::center, 8,
                          {style.heatReadout(r, kind, Theme::Size::cardLoad).layoutPriority(1), Spacer(0), sparkline})});
  }

  View body() const {
    // Two equal weights with a gap of 16: a width of 316 leaves 300, so each column gets 150.
    return ProportionalColumns{{1, 1}, 16}({loadColumn(cpuLoad, StatKind::cpuLoad, "cpu", cpuLoadHistory),
                                            loadColumn(gpuLoad, StatKind::gpuLoad, "custom.graphics.card", gpuLoadHistory)});
  }
};

// CPU and GPU temperature and the fans.
struct CardTemperatures {
  CardStyle style;
  CardReading cpuTemp;
  CardReading gpuTemp;
  StatText fans;
  ColorToken fanIconColor = ColorToken::off;

  bool operator==(const CardTemperatures&) const = default;

  // The caption is passed in because this row uses the short CPU and GPU, where the load columns
  // take the kind's full label.
  View temperatureColumn(const CardReading& r, StatKind kind, const std::string& symbol, const std::string& caption,
                         double numberSize) const {
    return VStack(HorizontalAlignment::leading, 4,
                  {CardLabel{symbol, caption, style.labels, kCaption}, style.heatReadout(r, kind, numberSize)})
        .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
  }

  View row(double numberSize) const {
    // The weights add up to 3.5 and share what the two gaps leave: at a width of 366 that is 350,
    // giving 100, 100 and 150 for the fans.
    return ProportionalColumns{{1, 1, 1.5}, 8}({temperatureColumn(cpuTemp, StatKind::cpuTemp, "cpu", "CPU", numberSize),
                                                temperatureColumn(gpuTemp, StatKind::gpuTemp, "custom.graphics.card", "GPU", numberSize),
                                                style.plainColumn(fans, StatKind::fans, numberSize, fanIconColor)});
  }

  // The row's figures are never squeezed, so a readout wider than its column would run into the
  // next one. Our system font's digits are wider than those the sizes were chosen for: three
  // Fahrenheit digits at full size do not fit a column of a 376-point card. The row then takes
  // the largest size at which every readout fits its column, keeping the gaps between columns.
  View body() const {
    // One whole row is built per size, so the three columns change size together. The order of
    // kTemperatureSizes matters: a smaller row is considered only after the larger ones did not
    // fit.
    ViewList rows;
    for (double size : kTemperatureSizes) rows.push_back(row(size));
    return ViewThatFits(FitAxes::horizontal, std::move(rows));
  }
};

// Memory pressure, the amount used and the pressure bar.
struct CardMemory {
  CardStyle style;
  CardReading memoryPressure;
  // When this is missing the text is left out altogether, and the pressure readout stands alone.
  std::optional<std::string> memoryUsed;
  double memoryBar = 0;
  // Settled by liveLevelMoves in MachineCard::body, where the environment is at hand, and passed
  // on to the bar.
  bool barMoves = false;

  bool operator==(const CardMemory&) const = default;

  View body() const {
    const Theme::Colors& c = style.c();
    ViewList figures{style.heatReadout(memoryPressure, StatKind::memoryPressure, Theme::Size::cardLoad)};
    if (memoryUsed) {
      figures.push_back(Text(*memoryUsed).font(Font::system(Theme::Size::unitSmall, FontWeight::medium).monospacedDigit()).foregroundColor(c.text3));
    }
    // The spacer pushes the figures to the trailing edge, and their layout priority gives them
    // room before the caption. The bar is hidden from accessibility because the readout above it
    // already gives the pressure.
    return VStack(HorizontalAlignment::leading, 8,
                  {HStack(VerticalAlignment::center, 8,
                          {CardLabel{std::nullopt, label(StatKind::memoryPressure), style.labels, kCaption}, Spacer(0),
                           HStack(VerticalAlignment::firstTextBaseline, 6, std::move(figures)).layoutPriority(1)}),
                   View(LiveBar{memoryBar, style.color(memoryPressure.accent()), c.trackMemory, Theme::Radius::memoryBar, barMoves,
                                LiveLevelPace::snappy})
                       .frame(FixedFrame{.height = Theme::Spacing::memoryBarHeight})
                       .accessibilityHidden()});
  }
};

// Network down and up, and the free disk space.
struct CardNetworkAndDisk {
  CardStyle style;
  StatText networkDown;
  StatText networkUp;
  StatText diskFree;
  // One colour for all three icons, since these figures have no heat level; FullCard passes the
  // same neutral token here as for the fans.
  ColorToken iconColor = ColorToken::off;

  bool operator==(const CardNetworkAndDisk&) const = default;

  View body() const {
    return ProportionalColumns{{1, 1, 1}, 8}({style.plainColumn(networkDown, StatKind::networkDown, Theme::Size::netDisk, iconColor),
                                              style.plainColumn(networkUp, StatKind::networkUp, Theme::Size::netDisk, iconColor),
                                              style.plainColumn(diskFree, StatKind::diskFree, Theme::Size::netDisk, iconColor)});
  }
};

// Holds a reference to the card, so it must not outlive it. MachineCard::body creates it and calls
// body() in one expression, and the parts it builds keep copies of what they show.
struct FullCard {
  const MachineCard& card;
  CardStyle style;
  bool barMoves;

  const MachineCardModel& m() const { return card.model; }

  View divider() const { return Rectangle().fill(style.c().divider).frame(FixedFrame{.height = 0.5}); }

  View header() const {
    const MachineCardModel& model = m();
    // The facts about the machine come from the model, while the expanded state and the actions
    // come from the card. Presence is reduced to the one question the header asks, whether the
    // machine is offline.
    return CardHeader{.style = style,
                      .id = model.id,
                      .name = model.name,
                      .subline = model.subline,
                      .isOffline = model.presence == MachineCardModel::Presence::offline,
                      .status = model.status,
                      .pill = model.pill,
                      .canExpand = model.canExpand(),
                      .isExpanded = card.isExpanded,
                      .onToggleExpanded = card.onToggleExpanded,
                      .onOpenDetail = card.onOpenDetail,
                      .onWake = card.onWake};
  }

  View body() const {
    const MachineCardModel& model = m();
    const ColorToken neutral = model.neutralIconColor();
    // Top to bottom as on screen. A divider stands between neighbouring parts except between the
    // header and the loads.
    ViewList rows{
        header(),
        CardLoads{style, model.cpuLoad, model.gpuLoad, model.cpuLoadHistory, model.gpuLoadHistory, model.sparklinesAreFlat()},
        divider(),
        CardTemperatures{style, model.cpuTemp, model.gpuTemp, model.fans, neutral},
        divider(),
        CardMemory{style, model.memoryPressure, model.memoryUsed, model.memoryBar, barMoves},
        divider(),
        CardNetworkAndDisk{style, model.networkDown, model.networkUp, model.diskFree, neutral},
    };
    // The card's flag alone decides here; canExpand governs the button. Of the sections only the
    // Neural Engine's depends on the entry, and the check has to come before it is added because
    // the section does not make it itself.
    if (card.isExpanded) {
      const MachineEntry& entry = model.entry;
      rows.push_back(divider());
      rows.push_back(CPUSection(entry, card.history, card.icons, card.labels));
      rows.push_back(GPUAppsSection(entry, card.icons, card.labels));
      if (GPUSection::shows(entry)) rows.push_back(GPUSection(entry, card.history, card.labels));
      rows.push_back(MemorySection(entry, card.history, card.icons, card.labels));
      rows.push_back(DiskSection(entry, card.icons, card.labels));
    }
    const Theme::Colors& c = style.c();
    return VStack(HorizontalAlignment::leading, 16, std::move(rows))
        .padding(Theme::Spacing::cardPadding)
        .background(ShapeStyle(c.cardBg), RoundedRectangle(Theme::Radius::card))
        .overlay(RoundedRectangle(Theme::Radius::card).strokeBorder(c.cardBorder, 0.5));
  }
};

}  // namespace

bool MachineCard::operator==(const MachineCard& o) const {
  // Two icon providers that are both set count as equal, while histories must be the same object.
  // A new field of MachineCard must be added here, or cards that differ only in it would count as
  // equal.
  return model == o.model && variant == o.variant && labels == o.labels && rowLayout == o.rowLayout && rowWarning == o.rowWarning &&
         rowHeldLevels == o.rowHeldLevels && isExpanded == o.isExpanded && history == o.history && samePresence(icons, o.icons) &&
         samePresence(onToggleExpanded, o.onToggleExpanded) && samePresence(onOpenDetail, o.onOpenDetail) &&
         samePresence(onWake, o.onWake);
}

View MachineCard::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  View content;
  switch (variant) {
    case MachineCardVariant::full:
      content = FullCard{*this, {env.colorScheme, labels}, liveLevelMoves(env, model.entry)}.body();
      break;
    case MachineCardVariant::compact: content = MachineCardCompact{model, labels}; break;
    case MachineCardVariant::tiny: content = MachineCardTiny{model, labels}; break;
    // The row is given no label mode; its look comes from the layout, warning and held levels, and
    // opening the details is the one action it receives.
    case MachineCardVariant::row: content = MachineCardRow{model, rowLayout, rowWarning, rowHeldLevels, onOpenDetail}; break;
  }
  // Set around the finished form, so that views at any depth inside it can read it, whichever
  // variant was chosen.
  return content.environment<SampleBeatKey>(model.entry.lastHeardAt);
}

}  // namespace vorbel
