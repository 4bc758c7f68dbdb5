#include "MonitorUI/MemoryTiles/Tile20LoadedModels.h"

#include "MonitorUI/Charts/ChartHeader.h"
#include "MonitorUI/Charts/LiveBar.h"
#include "MonitorUI/Charts/LiveLevelMotion.h"
#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Controls/SpeedTestEntry.h"
#include "MonitorUI/Controls/ValueText.h"
#include "MonitorUI/MemoryTiles/TileWell.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/StateStyle.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/Theme.h"
#include "MonitorUI/Theme/ThemeCharts.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

void Tile20StartState::press(Instant now) {
  startingUntil_ = now + startingFor;
  failure_.reset();
  failureUntil_.reset();
}

void Tile20StartState::finished(OllamaLaunchResult result, Instant now) {
  if (result == OllamaLaunchResult::started) return;  // "Starting…" stays until Ollama answers
  startingUntil_.reset();
  failure_ = result;
  failureUntil_ = now + failureFor;
}

void Tile20StartState::expire(Instant now) {
  if (startingUntil_ && *startingUntil_ <= now) startingUntil_.reset();
  if (failureUntil_ && *failureUntil_ <= now) {
    failure_.reset();
    failureUntil_.reset();
  }
}

std::optional<Instant> Tile20StartState::nextDeadline() const {
  if (startingUntil_ && failureUntil_) return std::min(*startingUntil_, *failureUntil_);
  return startingUntil_ ? startingUntil_ : failureUntil_;
}

namespace {

using Model = Tile20LoadedModelsModel;

// Everything a body reads besides the model.
struct Look {
  const Theme::Colors& c;
  ColorScheme scheme;
  LabelMode labels;
  Color white(double opacity) const { return Theme::neutral(scheme, opacity); }
};

View symbol(const std::string& name, double size, Color color) {
  return SymbolSource::image(name).font(Font::system(size, FontWeight::semibold)).foregroundStyle(color).accessibilityHidden();
}

// A stop of the keyboard's Tab walk, named by its title.
View compactButton(std::string title, std::function<void()> action) {
  std::string id = title;
  return keyboardStop(View(AppButton(std::move(title), AppButton::Size::compact, AppButton::Role::plain, std::nullopt,
                                     std::nullopt, false, false, false, std::move(action))),
                      std::move(id));
}

View divider(const Look& look) { return Rectangle().fill(look.c.divider).frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 0.5, .maxHeight = 0.5}); }

// A plain state: symbol, title and an optional detail, with something beside it.
View emptyLine(const std::string& symbolName, const std::string& title, std::optional<std::string> detail, Color color,
               const Look& look, View beside = View()) {
  ViewList words{Text(title).font(Font::system(13, FontWeight::medium)).foregroundColor(color)};
  if (detail) words.push_back(Text(*detail).font(Font::system(12)).foregroundColor(look.white(0.65)));
  View line = HStack(VerticalAlignment::firstTextBaseline, 8,
                     {symbol(symbolName, 16, color), VStack(HorizontalAlignment::leading, 12, std::move(words))})
                  .frame(FlexibleFrame{.minHeight = 26})
                  .accessibilityElement(AccessibilityChildBehavior::combine);
  if (beside.isEmpty()) return line;
  return HStack(VerticalAlignment::center, 8, {line.layoutPriority(1), Spacer(8), beside.fixedSize()});
}

struct FitLook {
  const char* symbol;
  const char* word;
  Color color;
};

FitLook fitLook(Tile20Fit fit, ColorScheme scheme) {
  switch (fit) {
    case Tile20Fit::fits: return {"checkmark.circle", "Fits", StateStyle::calm(scheme).color};
    case Tile20Fit::tight: return {"exclamationmark.triangle", "Tight", StateStyle::warm(scheme).color};
    case Tile20Fit::wontFit: return {"xmark.circle", "Won't fit", StateStyle::hot(scheme).color};
  }
  return {"", "", Color::clear()};
}

View badge(const Model::Verdict& verdict, const Look& look) {
  const FitLook f = fitLook(verdict.fit, look.scheme);
  return HStack(VerticalAlignment::center, 5,
                {symbol(f.symbol, 14, f.color),
                 Text(f.word).font(Font::system(13, FontWeight::semibold)).foregroundColor(f.color)})
      .padding(Edge::horizontal, 10)
      .frame(FixedFrame{.height = 26})
      .background(ShapeStyle(f.color.withOpacity(0.18)), Capsule(RoundedCornerStyle::continuous))
      .overlay(Capsule(RoundedCornerStyle::continuous).strokeBorder(f.color, 1));
}

View modelRow(const Model::Row& row, bool moves, const Look& look) {
  const Color faint = look.white(0.65);
  ViewList title;
  if (look.labels != LabelMode::text) title.push_back(symbol(StatName::aiModels.symbol(), 16, look.white(0.7)));
  title.push_back(Text(row.name)
                      .font(Font::system(16, FontWeight::semibold, FontDesign::monospaced))
                      .foregroundColor(look.c.text1)
                      .lineLimit(1)
                      .truncationMode(TruncationMode::middle)
                      .accessibilityIdentifier(std::string(Tile20LoadedModels::nameIdentifier))
                      .layoutPriority(1));  // before the spacer, which would otherwise take half the room
  title.push_back(Spacer(8));
  title.push_back(View(ValueText(row.size, 22, 13, FontWeight::semibold, FontWeight::medium, look.c.text1, look.c.text3, 2))
                      .fixedSize());
  ViewList parts{HStack(VerticalAlignment::firstTextBaseline, 8, std::move(title)),
                 View(LiveBar{row.barShare, look.c.coreA, look.white(0.05), 0, moves, LiveLevelPace::snappy})
                     .frame(FlexibleFrame{.maxWidth = kInfinity, .minHeight = 14, .maxHeight = 14})
                     .clipShape(RoundedRectangle(4))
                     .accessibilityHidden()};
  if (row.isOverScale) {
    parts.push_back(HStack(VerticalAlignment::center, 5,
                           {symbol("arrow.right.to.line", 12, look.c.text2),
                            Text("Over the limit").font(Font::system(12, FontWeight::semibold)).foregroundColor(look.c.text2)}));
  }
  // The words go before the spacer, so they wrap only when the line has no more room.
  ViewList legend{RoundedRectangle(3).fill(look.c.coreA).frame(FixedFrame{12, 12}),
                  Text(row.legend).font(Font::system(12)).foregroundColor(faint).layoutPriority(1)};
  if (row.unloads) {
    legend.push_back(Spacer(6));
    legend.push_back(Text(*row.unloads).font(Font::system(12)).foregroundColor(faint).layoutPriority(1));
  }
  parts.push_back(HStack(VerticalAlignment::center, 6, std::move(legend))
                      .accessibilityElement(AccessibilityChildBehavior::combine)
                      .accessibilityIdentifier(std::string(Tile20LoadedModels::legendIdentifier)));
  if (row.details) parts.push_back(Text(*row.details).font(Font::system(12)).foregroundColor(faint));
  if (row.verdict) parts.push_back(badge(*row.verdict, look));
  parts.push_back(Text(row.reason).font(Font::system(13)).foregroundColor(look.c.text2));
  if (row.verdict && row.verdict->next) {
    std::string next = *row.verdict->next;
    if (row.verdict->nextCommand) next += " " + *row.verdict->nextCommand;
    parts.push_back(Text(std::move(next)).font(Font::system(12)).foregroundColor(faint));
  }
  return VStack(HorizontalAlignment::leading, 12, std::move(parts)).accessibilityElement(AccessibilityChildBehavior::combine);
}

void appendGroups(ViewList& frame, const Model::Groups& groups, bool moves, const Look& look) {
  for (const Model::Group& group : groups.groups) {
    if (group.id != groups.groups.front().id) frame.push_back(divider(look));
    frame.push_back(Text(group.name)
                        .font(Font::system(12, FontWeight::semibold))
                        .foregroundColor(look.c.text2)
                        .accessibilityAddTraits(AccessibilityTrait::isHeader));
    for (const Model::Row& row : group.rows) {
      if (row.id >= 1) frame.push_back(divider(look));
      frame.push_back(modelRow(row, moves, look));
    }
  }
}

}  // namespace

View Tile20LoadedModels::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Look look{Theme::colors(env), env.colorScheme, labels};
  const Model model(reading, env.get<FitRuleKey>());
  const auto& openOllama = env.get<OpenOllamaKey>();
  const auto& openSettings = env.get<OpenAIModelsSettingsKey>();
  const auto& openSpeedTest = env.get<OpenSpeedTestKey>();
  const Clock* clock = env.get<ContinuousClockKey>();
  const State<Tile20StartState> start = cx.state(Tile20StartState{});

  // Header.
  ViewList headerRow{ChartHeader{StatName::aiModels.full(), StatName::aiModels.symbol(), std::nullopt, labels}};
  if (openSpeedTest && !std::holds_alternative<Model::Offline>(model.content)) {
    headerRow.push_back(compactButton(SpeedTestEntry::tileButton, *openSpeedTest));
  }
  ViewList header{HStack(VerticalAlignment::center, 8, std::move(headerRow))};
  if (model.pool) {
    header.push_back(Text(*model.pool).font(Font::system(13, FontWeight::medium)).foregroundColor(look.c.text3Mid));
  }
  ViewList frame{VStack(HorizontalAlignment::leading, 4, std::move(header))};

  // Content.
  const Color text2 = look.c.text2;
  std::visit(
      [&](const auto& content) {
        using C = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<C, Model::Offline>) {
          frame.push_back(emptyLine("circle.dashed", "Offline", std::nullopt, look.c.off, look));
        } else if constexpr (std::is_same_v<C, Model::Off>) {
          frame.push_back(emptyLine("eye.slash", "Not watching",
                                    openSettings ? std::nullopt : std::optional<std::string>("Turn on Watch Ollama in Settings"),
                                    text2, look, openSettings ? compactButton("Open Settings\u2026", *openSettings) : View()));
        } else if constexpr (std::is_same_v<C, Model::NotInstalled>) {
          frame.push_back(emptyLine("circle.dashed", "Not installed",
                                    "Get Ollama at ollama.com. Vorbel reads Ollama only for now.", text2, look));
        } else if constexpr (std::is_same_v<C, Model::NotRunning>) {
          std::optional<std::string> detail = content.detail;
          if (start->failure() == OllamaLaunchResult::notInstalled) detail = "Ollama isn't installed";
          if (start->failure() == OllamaLaunchResult::failedToStart) detail = "Ollama didn't start";
          View button;
          if (content.canStart && openOllama) {
            const bool starting = start->isStarting();
            button = compactButton(starting ? "Starting\u2026" : "Open Ollama\u2026",
                                   [start, clock, action = *openOllama] {
                                     start.modify([&](Tile20StartState& s) { s.press(clock->now()); });
                                     action([start, clock](OllamaLaunchResult result) {
                                       start.modify([&](Tile20StartState& s) { s.finished(result, clock->now()); });
                                     });
                                   })
                         .disabled(starting);
          }
          frame.push_back(emptyLine("power", "Not running", detail, text2, look, button));
        } else if constexpr (std::is_same_v<C, Model::NothingLoaded>) {
          frame.push_back(emptyLine(StatName::aiModels.symbol(), "No models loaded",
                                    "Load one with ollama run <name>, or just use your AI app.", text2, look));
        } else {
          appendGroups(frame, content, liveLevelMoves(env, machine), look);
          if (model.scaleNote) frame.push_back(Text(*model.scaleNote).font(Font::system(12)).foregroundColor(look.white(0.5)));
        }
      },
      model.content);

  return expiringStart(tileWell(std::move(frame), 14, 20, env)
                           .onChange<Model::Content>(model.content,
                                                     [start](const Model::Content&, const Model::Content&) {
                                                       start.modify([](Tile20StartState& s) { s.contentChanged(); });
                                                     }),
                       start, *clock);
}

View expiringStart(const View& view, const State<Tile20StartState>& start, const Clock& clock) {
  return view.onDeadline(start->nextDeadline(), clock,
                         [start, &clock] { start.modify([&](Tile20StartState& s) { s.expire(clock.now()); }); });
}

}  // namespace vorbel
