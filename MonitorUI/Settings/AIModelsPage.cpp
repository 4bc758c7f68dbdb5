#include "MonitorUI/Settings/AIModelsPage.h"

#include "MonitorModel/Settings/AIModelsPageActions.h"
#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorUI/Controls/SpeedTestEntry.h"
#include "MonitorUI/Review/RunReviewSettings.h"
#include "MonitorUI/Settings/AIModelLists.h"
#include "MonitorUI/Settings/NumberStepperRow.h"
#include "MonitorUI/Settings/OllamaStartupSettings.h"
#include "MonitorUI/Settings/RunnerCard.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/LibraryEnvironment.h"
#include "MonitorUI/Theme/SymbolSource.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Text.h"
#include "ZidedezUzar/LocalAI/ExtraRunnerPorts.h"
#include "ZidedezUzar/Snapshot/StatName.h"

namespace vorbel {

namespace {

using Model = AIModelsPageModel;
using Section = AIModelsPageActions::Section;

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

View note(const std::string& words) {
  return Text(words).font(Font::system(13)).foregroundStyle(dark().text3).fixedSize(false, true);
}

// A number row: its title and subtitle beside the stepper (which marks itself for a search pick).
View stepperRow(NumberStepperRow stepper) {
  std::string title = stepper.title;
  std::string subtitle = stepper.subtitle;
  return SettingsRowLabel(std::nullopt, std::move(title), std::move(subtitle), View(std::move(stepper)));
}

View connectionGroup(AppSettings* settings, const Model& model) {
  const auto& c = dark();
  const SettingsEntry& watch = SettingsEntry::watchOllama();
  ViewList rows{SwitchRow({watch.id, "eye", watch.title, watch.subtitle, std::nullopt,
                           Binding<bool>([settings] { return settings->watchesOllama(); },
                                         [settings](bool on) { settings->setWatchesOllama(on); }),
                           true, std::nullopt, {}}),
                SettingsRow("ollamaPort", std::nullopt, model.portLine, model.portNote, View())};
  if (model.connection) {
    const bool connected = *model.connection == Model::Connection::connected;
    const Color color = connected ? c.calm : c.text2;
    View status = HStack(VerticalAlignment::center, 6,
                         {View(SymbolSource::image(connected ? "checkmark.circle" : "power")).accessibilityHidden(),
                          Text(connected ? "Connected" : "Not running")})
                      .font(Font::system(16, FontWeight::semibold))
                      .foregroundStyle(color);
    rows.push_back(SettingsRow("ollamaStatus", std::nullopt, "Status", "Checks every 5 seconds", status));
  }
  return SettingsGroup("Ollama connection",
                       model.connection ? std::optional<std::string>("Vorbel only talks to Ollama on this computer.") : std::nullopt,
                       std::move(rows));
}

View speedTestGroup(const std::function<void()>& openSpeedTest) {
  const SettingsEntry& entry = SettingsEntry::speedTest();
  const auto open = openSpeedTest;
  return SettingsGroup(std::nullopt, std::nullopt,
                       {SettingsRow(entry.id, StatName::tokensPerSecond.symbol(), entry.title, entry.subtitle,
                                    SettingsButton({SpeedTestEntry::settingsButton, "aiModels.speedTest.run", std::nullopt,
                                                    false, false, [open] {
                                                      if (open) open();
                                                    }}))});
}

View portsGroup(AppSettings* settings, bool forPicture, const State<std::string>& draft,
                const State<std::vector<std::string>>& rejected) {
  const SettingsEntry& entry = SettingsEntry::extraRunnerPorts();
  const auto commit = [settings, draft, rejected] {
    AIModelsPageActions::PortsCommit done = AIModelsPageActions::commitPorts(*settings, draft.get());
    rejected.set(std::move(done.rejected));
    draft.set(std::move(done.draft));
  };
  ViewList below;
  if (const auto words = AIModelsPageActions::rejectionNote(rejected.get())) below.push_back(note(*words));
  View field(SettingsTextField{entry.id, entry.title, draft.binding(), forPicture, false, commit});
  return SettingsGroup("Other runners",
                       "LM Studio, oMLX and mlx-vlm are named when they run under their own name. Vorbel asks them on "
                       "this computer only.",
                       {SettingsRow(entry.id, std::nullopt, entry.title, entry.subtitle, field, std::move(below))})
      .onAppear([settings, draft] { draft.set(ExtraRunnerPorts::text(settings->extraRunnerPorts())); });
}

View gpuLimitGroup(const Model& model) {
  const SettingsEntry& entry = SettingsEntry::gpuLimit();
  const std::optional<std::string> undo =
      model.gpuLimitCommand ? std::optional<std::string>("sudo sysctl iogpu.wired_limit_mb=0") : std::nullopt;
  return SettingsGroup("GPU memory limit", "The GPU driver sets this. Vorbel only reads it.",
                       {View(HowToChangeRow{entry.id, entry.title, entry.subtitle, *model.gpuLimit, model.gpuLimitCommand,
                                            undo, "Leave at least 8 GB for the system. Lasts until you restart. Vorbel never changes it.",
                                            false, false})});
}

View menuBarGroup(SettingsNavigation* navigation) {
  return SettingsGroup(std::nullopt, std::nullopt,
                       {SettingsRow("aiMenuBar.order", std::nullopt, "Tray",
                                    "Ollama memory and Ollama models are set with the other stats",
                                    SettingsButton({"Open Tray\u2026", "Open Menu bar", std::nullopt, false, false,
                                                    [navigation] {
                                                      if (navigation) navigation->show(SettingsPage::menuBar);
                                                    }}))});
}

View fitRuleSection(AppSettings* settings, const Model& model, bool forPicture, const State<ResetUndo<FitRule>>& undo) {
  namespace A = AIModelsPageActions;
  const FitRule rule = settings->fitRule();
  const SettingsEntry& share = SettingsEntry::fitTightAbove();
  const SettingsEntry& free = SettingsEntry::fitKeepFree();
  View shareRow = stepperRow({share.id, share.title, model.warnShareSubtitle, rule.tightAbovePercent, "%", "percent",
                                 FitRule::tightAboveMin, FitRule::tightAboveMax,
                                 [settings](std::int64_t n) { A::stepTightAbove(*settings, n); },
                                 [settings](std::int64_t v) { A::setTightAbove(*settings, v); }, forPicture});
  View freeRow = stepperRow({free.id, free.title, free.subtitle, rule.keepFreeGB, "GB", "gigabytes",
                                FitRule::keepFreeMin, FitRule::keepFreeMax,
                                [settings](std::int64_t n) { A::stepKeepFree(*settings, n); },
                                [settings](std::int64_t v) { A::setKeepFree(*settings, v); }, forPicture});
  const bool changed = !(rule == FitRule::defaultRule());
  ViewList resetRow{SettingsButton({"Reset to Default", "fitRule.reset", "arrow.counterclockwise", false, false,
                                    [settings, undo] {
                                      undo.modify([&](ResetUndo<FitRule>& u) { A::resetFitRule(*settings, u); });
                                    }})
                        .opacity(changed ? 1 : 0.4)
                        .accessibilityHint(changed ? "" : "Nothing to reset")};
  if (undo.get().canUndo()) {
    resetRow.push_back(SettingsButton({"Undo", "fitRule.undo", "arrow.uturn.backward", false, false, [settings, undo] {
                                         undo.modify([&](ResetUndo<FitRule>& u) { A::undoFitRuleReset(*settings, u); });
                                       }}));
  }
  View example = model.fitExample ? View(FitExampleBox{*model.fitExample}) : note(std::string(Model::ruleIdleNote));
  return VStack(HorizontalAlignment::leading, 10,
                {SettingsGroup("When to warn", "When Vorbel calls a loaded model Tight.", {shareRow, freeRow}),
                 note(std::string(Model::fixedRules)),
                 ringedRow(HStack(VerticalAlignment::center, 12, std::move(resetRow)), "fitRule.reset")
                     .accessibilityElement(AccessibilityChildBehavior::contain),
                 example})
      // A change of the rule other than the reset's own forgets the undo point.
      .onChange<FitRule>(rule, [undo](const FitRule&, const FitRule& next) {
        if (!undo.get().canUndo()) return;
        undo.modify([&](ResetUndo<FitRule>& u) { u.didChange(next); });
      });
}

View fitCheckSection(const FitCheck& check, const AIModelsPageActions::CheckInputs& current, bool forPicture,
                     const State<AIModelsPageActions::CheckInputs>& inputs) {
  namespace A = AIModelsPageActions;
  const SettingsEntry& size = SettingsEntry::fitCheckSize();
  const SettingsEntry& context = SettingsEntry::fitCheckContext();
  const auto change = [inputs](A::CheckInputs (*apply)(A::CheckInputs, std::int64_t)) {
    return [inputs, apply](std::int64_t n) { inputs.set(apply(inputs.get(), n)); };
  };
  View sizeRow = stepperRow({size.id, size.title, size.subtitle, current.sizeGB, "GB", "gigabytes",
                                FitCheckInput::sizeGBMin, FitCheckInput::sizeGBMax, change(A::stepSize),
                                change(A::setSize), forPicture});
  View contextRow = stepperRow({context.id, context.title, context.subtitle, current.contextK, "K", "thousand tokens",
                                   FitCheckInput::contextKMin, FitCheckInput::contextKMax, change(A::stepContext),
                                   change(A::setContext), forPicture});
  return VStack(HorizontalAlignment::leading, 10,
                {SettingsGroup("Will the next model fit?",
                               "Type the size of a model you are thinking of. Vorbel looks nothing up.",
                               {sizeRow, contextRow}),
                 View(FitCheckResult{check})});
}

}  // namespace

View AIModelsPage::body(BodyContext& cx) const {
  namespace A = AIModelsPageActions;
  if (!settings || !board) return View();
  SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
  const Clock* clock = cx.environment().get<ContinuousClockKey>();
  const State<ResetUndo<FitRule>> ruleUndo = cx.state(ResetUndo<FitRule>());
  const State<A::CheckInputs> checkInputs = cx.state(A::CheckInputs{});
  const State<std::string> portsDraft = cx.state(ExtraRunnerPorts::text(settings->extraRunnerPorts()));
  const State<std::vector<std::string>> portsRejected = cx.state(std::vector<std::string>());

  const MachineBoard current = board();
  const std::optional<OllamaDetailsReading> reading = details ? std::optional(details->reading()) : std::nullopt;
  A::Context context{settings->watchesOllama(),
                     settings->fitRule(),
                     lastSeen ? lastSeen() : std::nullopt,
                     reading,
                     home,
                     now ? now() : std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
                     timeZoneId,
                     settingsTimeLocaleId(forPicture)};
  const Model::Inputs in = A::inputs(current, context);
  const Model model(in);
  const A::CheckInputs checked = checkInputs.get();
  const FitCheck check = FitCheckInput::check(checked.sizeGB, checked.contextK, in.ollamaSettings, in.memory,
                                              in.gpuWorkingSetBytes, in.fitRule);

  ViewList parts;
  for (Section section : A::sections(model, review != nullptr)) {
    switch (section) {
      case Section::runners: {
        ViewList cards;
        for (const auto& runner : model.runners) {
          cards.push_back(View(RunnerCard{runner, openOllama, !forPicture, openLink}).id(ViewId(runner.name)));
        }
        parts.push_back(VStack(HorizontalAlignment::leading, 12, std::move(cards)));
        break;
      }
      case Section::loadedModels: parts.push_back(View(LoadedModels{model, !forPicture})); break;
      case Section::connectionFirst:
      case Section::connectionLast: parts.push_back(connectionGroup(settings, model).id(ViewId("connection"))); break;
      case Section::fitRule: parts.push_back(fitRuleSection(settings, model, forPicture, ruleUndo)); break;
      case Section::fitCheck: parts.push_back(fitCheckSection(check, checked, forPicture, checkInputs)); break;
      case Section::speedTest: parts.push_back(speedTestGroup(openSpeedTest)); break;
      case Section::otherRunners: parts.push_back(portsGroup(settings, forPicture, portsDraft, portsRejected)); break;
      case Section::gpuLimit: parts.push_back(gpuLimitGroup(model)); break;
      case Section::review: parts.push_back(View(RunReviewSettings{review})); break;
      case Section::menuBar: parts.push_back(menuBarGroup(navigation)); break;
      case Section::ollamaSettings: parts.push_back(View(OllamaStartupSettings{model})); break;
    }
  }
  View page = VStack(HorizontalAlignment::leading, 28, std::move(parts));
  if (forPicture) return page;

  OllamaDetailsSource* source = details;
  const auto refresh = refreshGPULimit;
  const bool wantsInstalled = A::wantsInstalled(model);
  return page
      .onAppear([source, refresh, wantsInstalled] {
        if (source) {
          source->askSettings();
          source->setWantsInstalled(wantsInstalled);
          if (wantsInstalled) source->askInstalled();
        }
        if (refresh) refresh();
      })
      .onDisappear([source] {
        if (source) source->setWantsInstalled(false);
      })
      .onChange<bool>(wantsInstalled,
                      [source](const bool&, const bool& wanted) {
                        if (!source) return;
                        source->setWantsInstalled(wanted);
                        if (wanted) source->askInstalled();
                      })
      // While Ollama runs, the installed list is asked for again each minute (the details keep
      // to at most one read a minute themselves).
      .task(wantsInstalled, [source, clock, wantsInstalled](TaskContext& task) {
        if (!source || !wantsInstalled) return;
        while (clock->sleepFor(installedEvery, Duration::zero(), task.stopToken())) {
          task.onMain([source] { source->askInstalled(); });
        }
      });
}

}  // namespace vorbel
