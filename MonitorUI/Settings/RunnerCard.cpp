/*
 * Draws the card of one local runner as a column of parts, of which the header and the summary are
 * always there and the others appear when the model filled them in. The small helpers each turn
 * one model record into a view, so what is shown is decided by the model and only its look here.
 * Colours come from the dark palette. The one thing the card remembers is a Tile20StartState kept
 * in view state: the button's press, the launch result and a change of the runner's state are all
 * reported to it, and it decides whether the button reads as starting.
 */
#include "MonitorUI/Settings/RunnerCard.h"

#include "MonitorUI/Charts/LiveSegmentBar.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

using Model = AIModelsPageModel;

// The dark palette is asked for by name, so these views do not follow the colour scheme of the
// environment.
const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

// Hidden from accessibility because the words drawn beside the symbol already say what it stands
// for.
View symbol(const std::string& name, double size, Color color) {
  return View(SymbolSource::image(name)).font(Font::system(size, FontWeight::semibold)).foregroundStyle(color).accessibilityHidden();
}

View text(const std::string& words, double size, FontWeight weight, Color color) {
  return Text(words).font(Font::system(size, weight)).foregroundStyle(color);
}

// Puts memory pressure on the heat scale so that its pill shares the colours and symbols of the
// other verdicts.
HeatLevel heatOf(MemoryPressureLevel level) {
  switch (level) {
    case MemoryPressureLevel::normal: return HeatLevel::calm;
    case MemoryPressureLevel::warn: return HeatLevel::warm;
    case MemoryPressureLevel::critical: return HeatLevel::hot;
  }
  // Reached only by a value outside the cases above; it is shown as the hottest level rather than
  // passed off as calm.
  return HeatLevel::hot;
}

View header(const Model::Runner& runner) {
  const auto& c = dark();
  View badge = symbol(StatName::aiModels.symbol(), 19, c.text2)
                   .frame(FixedFrame{.width = 40, .height = 40})
                   .background(ShapeStyle(c.offTint), RoundedRectangle(10));
  // The unlimited width makes the names take all the room left over, which pushes the pill to the
  // trailing edge.
  View names = VStack(HorizontalAlignment::leading, 1,
                      {text(runner.name, 17, FontWeight::semibold, c.text1).accessibilityAddTraits(AccessibilityTrait::isHeader),
                       text(runner.detail, 13, FontWeight::regular, c.text3)})
                   .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()});
  return HStack(VerticalAlignment::center, 12,
                {badge, names,
                 StatePill(std::string(Model::word(runner.state)), std::string(Model::symbolName(runner.state)),
                           RunnerCard::pillStyle(runner.state))});
}

// A step is either a link, drawn as a button, or a command to run, drawn as a line of words around
// a chip. A further alternative in the variant needs its own branch here, as std::get throws for
// anything but a RunStep.
View stepView(const Model::NextStep& step, const std::function<void(const std::string&)>& openLink) {
  if (const auto* link = std::get_if<Model::LinkStep>(&step)) {
    // The address is copied because the button's action runs later, when the step passed by
    // reference may be gone.
    const std::string url = link->url;
    return SettingsButton({link->title, "aiModels.step.link", "arrow.up.forward.app", false, false, [openLink, url] {
                             // An empty openLink turns the click into a no-op, where calling it
                             // would throw.
                             if (openLink) openLink(url);
                           }});
  }
  const auto& run = std::get<Model::RunStep>(step);
  // A line with words after the command is set at 14 instead of 16, as it has more to fit in the
  // same width.
  const double size = run.trail.empty() ? 16 : 14;
  ViewList parts{Text(run.lead), CommandChip(run.command)};
  if (!run.trail.empty()) parts.push_back(Text(run.trail).lineLimit(1));
  if (run.copyable) {
    parts.push_back(View(SettingsCopyButton{run.command, "aiModels.step.copy"}).accessibilityLabel("Copy the command"));
  }
  // The children stay separate for accessibility, so the copy button can still be reached and
  // pressed by itself.
  return HStack(VerticalAlignment::center, 8, std::move(parts))
      .font(Font::system(size, FontWeight::semibold))
      .foregroundStyle(dark().text1)
      .accessibilityElement(AccessibilityChildBehavior::contain);
}

// All segments share one colour, so only their shares tell them apart. The bar is hidden from
// accessibility and the two texts are read as one element in its place.
View usageView(const Model::Usage& usage, bool moves) {
  const auto& c = dark();
  std::vector<LiveSegmentBar::Segment> segments;
  for (double share : usage.segments) segments.push_back({share, c.coreA});
  // The spacer stays even without a limit, which keeps the used amount at the leading edge in both
  // cases.
  ViewList line{Text(usage.used).fixedSize(), Spacer()};
  if (usage.limit) line.push_back(Text(*usage.limit).fixedSize());
  return VStack(HorizontalAlignment::leading, 6,
                {View(LiveSegmentBar{segments, 2, c.trackMemory, 14, 4, std::nullopt, moves}).accessibilityHidden(),
                 HStack(VerticalAlignment::center, 8, std::move(line)).font(Font::system(12)).foregroundStyle(c.text3)})
      .accessibilityElement(AccessibilityChildBehavior::combine);
}

View pressureView(const Model::Pressure& pressure) {
  const auto& c = dark();
  // A known level gets a pill with the symbol and colours of its heat; without one the word stands
  // alone in a faint colour, so that it does not look like a verdict.
  View level = pressure.level
                   ? [&] {
                       const StateStyle style = StateStyle::of(heatOf(*pressure.level), ColorScheme::dark);
                       return StatePill(pressure.word, style.symbolName, style);
                     }()
                   : text(pressure.word, 14, FontWeight::medium, c.text3Low);
  // The title takes the spare width, so the trailing values of both lines end at the same edge.
  // Each line is read aloud as one element, title and value together.
  const auto line = [](View icon, const std::string& title, View trailing) {
    return HStack(VerticalAlignment::center, 8,
                  {std::move(icon), Text(title).frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()}),
                   std::move(trailing)})
        .accessibilityElement(AccessibilityChildBehavior::combine);
  };
  return VStack(HorizontalAlignment::leading, 10,
                {Rectangle().fill(c.divider).frame(FixedFrame{.height = 0.5}),
                 line(View(SymbolSource::image(StatName::memoryPressure.symbol())).accessibilityHidden(),
                      StatName::memoryPressure.full(), level),
                 line(View(SymbolSource::image(StatName::memoryUsed.symbol())).accessibilityHidden(), "Free memory",
                      text(pressure.free, 14, FontWeight::semibold, c.text1).fixedSize())})
      .font(Font::system(14, FontWeight::medium))
      .foregroundStyle(c.text2);
}

}  // namespace

View StatePill(const std::string& word, const std::string& symbolName, const std::optional<StateStyle>& style) {
  const auto& c = dark();
  // Without a style the word, symbol and border take the secondary text colour and the fill is
  // clear, so the capsule keeps its outline.
  const Color color = style ? style->color : c.text2;
  return HStack(VerticalAlignment::center, 5,
                {symbol(symbolName, 12, color), Text(word).font(Font::system(13, FontWeight::semibold))})
      .foregroundStyle(color)
      .padding(Edge::horizontal, 10)
      .frame(FixedFrame{.height = 26})
      .background(ShapeStyle(style ? style->tint : Color::clear()), Capsule())
      .overlay(Capsule().strokeBorder(color, 1))
      .fixedSize();
}

View verdictPill(const ModelVerdict& verdict) {
  return StatePill(verdict.word, verdict.symbolName, StateStyle::of(verdict.style, ColorScheme::dark));
}

View CommandChip(const std::string& command) {
  return Text(command)
      .font(Font::system(14, FontWeight::medium, FontDesign::monospaced))
      .padding(EdgeInsets{2, 6, 2, 6})
      .background(ShapeStyle(dark().offTint), RoundedRectangle(5));
}

std::optional<StateStyle> RunnerCard::pillStyle(AIModelsPageModel::RunnerState state) {
  // Every state but running yields no style, which StatePill draws as neutral: a stopped runner is
  // not coloured as a problem.
  if (state == AIModelsPageModel::RunnerState::running) return StateStyle::calm(ColorScheme::dark);
  return std::nullopt;
}

View RunnerCard::body(BodyContext& cx) const {
  const auto& c = dark();
  const Clock* clock = cx.environment().get<ContinuousClockKey>();
  // Kept in view state, so a start under way survives the card being rebuilt with new readings.
  const State<Tile20StartState> start = cx.state(Tile20StartState{});
  ViewList parts{header(runner), text(runner.summary, 16, FontWeight::semibold, c.text1)};
  // Fixed in height but not in width: the text wraps to the card and is not cut short.
  if (runner.body) parts.push_back(text(*runner.body, 14, FontWeight::regular, c.text2).fixedSize(false, true));
  if (runner.step) parts.push_back(stepView(*runner.step, openLink));
  if (runner.canOpen) {
    const bool starting = start->isStarting();
    // Copied, like the state handle and the clock pointer, so the action does not refer back to
    // this card value after it is gone.
    const std::optional<OpenOllamaAction> open = openOllama;
    parts.push_back(SettingsButton({starting ? "Starting\u2026" : "Open Ollama\u2026", "aiModels.openOllama",
                                    starting ? "hourglass" : "play.fill", true, false,
                                    [start, clock, open] {
                                      // Stops a second press that arrives before the button has
                                      // been redrawn as disabled.
                                      if (start->isStarting()) return;
                                      // The press is recorded before the action is called, so a
                                      // result delivered at once finds a start to finish.
                                      start.modify([&](Tile20StartState& s) { s.press(clock->now()); });
                                      if (!open) return;
                                      (*open)([start, clock](OllamaLaunchResult result) {
                                        // The clock is read again here, since the result may come
                                        // long after the press.
                                        start.modify([&](Tile20StartState& s) { s.finished(result, clock->now()); });
                                      });
                                    }})
                        .disabled(starting)
                        .accessibilityAddTraits(AccessibilityTrait::updatesFrequently));
  }
  if (runner.usage) parts.push_back(usageView(*runner.usage, moves));
  if (runner.pressure) parts.push_back(pressureView(*runner.pressure));
  if (runner.warning) parts.push_back(SettingsWarning(*runner.warning, "exclamationmark.triangle.fill", c.warm));
  View card = VStack(HorizontalAlignment::leading, 14, std::move(parts))
      .padding(16)
      .frame(FlexibleFrame{.maxWidth = kInfinity, .alignment = Alignment::leading()})
      .background(ShapeStyle(c.cardBg), RoundedRectangle(12))
      .overlay(RoundedRectangle(12).strokeBorder(c.cardBorder, 0.5))
      // Any change of the runner's state ends "Starting…" at once.
      .onChange<Model::RunnerState>(runner.state,
                                    [start](const Model::RunnerState&, const Model::RunnerState&) {
                                      start.modify([](Tile20StartState& s) { s.contentChanged(); });
                                    });
  // Works on the same start state as the button. The clock is dereferenced for every card, with or
  // without the button, so the environment must hold one.
  return expiringStart(card, start, *clock);
}

}  // namespace vorbel
