/*
 * Lays out the speed test window from the values of SpeedTestWindowModel. The body stacks the
 * heading and the pane switch, then either the history view or the model section followed by
 * whatever the current phase calls for. Buttons call the model or the actions handed to the
 * window, and the effect shows when the body is built again from the changed values. With
 * forPicture set, the same layout is drawn for a still picture, with a drawn pill in place of the
 * picker and no scrolling.
 */
#include "SpeedTestUI/SpeedTestWindowView.h"

#include <cmath>

#include "MonitorModel/Settings/AIModelsPageModel.h"
#include "MonitorUI/Controls/AppButton.h"
#include "MonitorUI/Controls/KeyboardStop.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Controls.h"
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"
#include "SpeedTestUI/SpeedTestCard.h"
#include "SpeedTestUI/SpeedTestHistoryView.h"
#include "SpeedTestUI/SpeedTestResultPanel.h"
#include "SpeedTestUI/SpeedTestTraceView.h"
#include "SpeedTestUI/SpeedTestWords.h"
#include "ZidedezUzar/Snapshot/StatFormat.h"

namespace vorbel {
namespace {

using Kind = SpeedTestWindowModel::Phase::Kind;

// Each is a stop of the keyboard's Tab walk, named by its title unless it is given a name.
View button(std::string_view title, AppButton::Role role, bool isOn, std::function<void()> action,
            std::optional<std::string> stopName = std::nullopt) {
  // The selected trait follows the same flag as the drawn state, so a screen reader hears which
  // choice is on.
  return keyboardStop(View(AppButton(std::string(title), AppButton::Size::regular, role, std::nullopt, std::nullopt,
                                     false, isOn, false, std::move(action))),
                      stopName.value_or(std::string(title)))
      .accessibilityAddTraits(isOn ? AccessibilityTrait::isSelected : AccessibilityTrait::none);
}

View statusLine(const std::string& symbol, const std::string& text, const EnvironmentValues& env) {
  return speedTestNotice(symbol, text, env);
}

// A model name on one line, cut in the middle when the row has no room for all of it: names
// pulled from a model hub run past 100 characters and would push the run button out of the
// window, and their two ends tell models apart best.
View shortenedName(View name) { return name.lineLimit(1).truncationMode(TruncationMode::middle); }

// The closed model picker as a still picture draws it.
View pickerPill(const std::optional<std::string>& chosen, const Theme::Colors& c) {
  // With no model chosen the pill shows the mark for a missing value. It shortens names the same
  // way as the live picker, so a picture and the window cut a long one alike.
  return HStack(VerticalAlignment::center, 8,
                {shortenedName(Text(chosen.value_or(std::string(StatFormat::missing)))
                                   .font(Font::system(14, FontWeight::regular, FontDesign::monospaced))),
                 Image::symbol("chevron.up.chevron.down").font(Font::system(11, FontWeight::semibold))})
      .foregroundStyle(c.text1)
      .padding(Edge::horizontal, 10)
      .frame(FixedFrame{.height = 28})
      .background(ShapeStyle(c.button), RoundedRectangle(6));
}

}  // namespace

double SpeedTestWindowView::contentWidth() const {
  // The history tab and a finished result need the wide layout. Starting another run replaces the
  // finished phase, which carries the result, so the test tab goes back to narrow until that run
  // finishes.
  const bool wide = model->tab.get() == SpeedTestWindowModel::Tab::history || model->finishedResult().has_value();
  return wide ? wideWidth : narrowWidth;
}

View SpeedTestWindowView::header(const EnvironmentValues& env) const {
  const Theme::Colors& c = Theme::colors(env);
  ViewList lines{Text(std::string(SpeedTestWords::heading()))
                     .font(Font::system(20, FontWeight::semibold))
                     .foregroundColor(c.text1)
                     .accessibilityAddTraits(AccessibilityTrait::isHeader),
                 Text(std::string(model->modeNote())).font(Font::system(14)).foregroundColor(c.text2).fixedSize(false, true)};
  // The note sits under the mode's own line and on both tabs, since the header is built before the
  // body looks at the tab.
  if (model->isDemo()) {
    lines.push_back(Text(std::string(SpeedTestWords::demoNote)).font(Font::system(13, FontWeight::medium)).foregroundColor(c.text3));
  }
  return VStack(HorizontalAlignment::leading, 6, std::move(lines));
}

View SpeedTestWindowView::paneSwitch() const {
  // The closures take the model pointer and not this: they are kept by the buttons and may be
  // called after this view value is gone. The model therefore has to outlive the views made from
  // it.
  SpeedTestWindowModel* m = model;
  const auto pane = [m](SpeedTestWindowModel::Tab tab, std::string_view title) {
    return button(title, AppButton::Role::plain, m->tab.get() == tab, [m, tab] { m->tab = tab; });
  };
  return keyboardChoices({pane(SpeedTestWindowModel::Tab::test, SpeedTestWords::testTab),
                          pane(SpeedTestWindowModel::Tab::history, SpeedTestWords::historyTab)},
                         8)
      .frame(FlexibleFrame{.maxWidth = kInfinity});
}

// Any state but installed returns early with a notice and the ways out of it. The installed state
// leaves the switch and goes on to build the picker, the run button and the mode row.
View SpeedTestWindowView::modelsSection(const EnvironmentValues& env) const {
  const Theme::Colors& c = Theme::colors(env);
  SpeedTestWindowModel* m = model;
  const SpeedTestModels& models = m->models.get();
  const auto tryAgain = [m] { m->loadModels(); };
  // Captures by reference, which holds because it is called only inside this method. The button
  // closures outlive the method, so they capture the model pointer by value.
  const auto message = [&](const std::string& symbol, std::string_view title, std::optional<std::string> detail,
                           ViewList buttons) {
    ViewList texts{Text(std::string(title)).font(Font::system(16, FontWeight::semibold)).foregroundColor(c.text1)};
    if (detail) texts.push_back(Text(*detail).font(Font::system(14)).foregroundColor(c.text2).fixedSize(false, true));
    // The symbol is hidden from accessibility and the title and detail are combined, so they are
    // read as one piece. The buttons stay outside this block and can still be reached one by one.
    View block = HStack(VerticalAlignment::firstTextBaseline, 8,
                        {Image::symbol(symbol).accessibilityHidden(), VStack(HorizontalAlignment::leading, 4, std::move(texts))})
                     .foregroundStyle(c.text2)
                     .accessibilityElement(AccessibilityChildBehavior::combine);
    return VStack(HorizontalAlignment::leading, 12, {block, HStack(VerticalAlignment::center, 10, std::move(buttons))});
  };
  switch (models.kind) {
    case SpeedTestModels::Kind::loading:
      return message("ellipsis.circle", SpeedTestWords::loadingModels, std::nullopt, {});
    case SpeedTestModels::Kind::noOllama: {
      ViewList buttons;
      // Offered only when the window was given a way to open Ollama. Trying again is there in
      // either case, so the notice is never a dead end.
      if (actions.openOllama) buttons.push_back(button(SpeedTestWords::openOllama, AppButton::Role::plain, false, actions.openOllama));
      buttons.push_back(button(SpeedTestWords::tryAgain, AppButton::Role::plain, false, tryAgain));
      return message("power", SpeedTestWords::noOllamaTitle, std::string(SpeedTestWords::noOllamaDetail), std::move(buttons));
    }
    case SpeedTestModels::Kind::notInstalled: {
      // Told as the AI models settings page tells it, with the same way to get Ollama.
      ViewList buttons;
      if (actions.getOllama)
        buttons.push_back(button(AIModelsPageModel::getOllamaTitle, AppButton::Role::plain, false, actions.getOllama));
      buttons.push_back(button(SpeedTestWords::tryAgain, AppButton::Role::plain, false, tryAgain));
      return message("circle.dashed", AIModelsPageModel::notInstalledSummary,
                     std::string(AIModelsPageModel::notInstalledDetail), std::move(buttons));
    }
    case SpeedTestModels::Kind::noModels: {
      View chip = Text(std::string(SpeedTestWords::installCommand))
                      .font(Font::system(14, FontWeight::regular, FontDesign::monospaced))
                      .foregroundColor(c.text1)
                      .padding(EdgeInsets{6, 10, 6, 10})
                      .background(ShapeStyle(c.settingsSampleChip), RoundedRectangle(6));
      return message("tray", SpeedTestWords::noModelsTitle, std::string(SpeedTestWords::noModelsDetail),
                     {chip, button(SpeedTestWords::tryAgain, AppButton::Role::plain, false, tryAgain)});
    }
    case SpeedTestModels::Kind::failed:
      // The detail is the message that came with the answer, under a fixed title.
      return message("exclamationmark.triangle", SpeedTestWords::noAnswerTitle, models.message,
                     {button(SpeedTestWords::tryAgain, AppButton::Role::plain, false, tryAgain)});
    case SpeedTestModels::Kind::installed:
      break;
  }

  const bool running = m->isRunning();
  std::vector<std::pair<std::optional<std::string>, std::string>> options;
  // The first half of the pair is the value and the second the text shown. The value is optional
  // to match the binding, which must also be able to say that nothing is chosen.
  for (const std::string& name : models.names) options.push_back({name, name});
  // The picker writes straight to the model's selection, so it is disabled during a run: the run
  // has already copied its model name, and a new choice would no longer match what is being
  // tested.
  View picker = forPicture ? pickerPill(m->selectedModel.get(), c)
                           : shortenedName(Picker<std::optional<std::string>>(
                                 std::string(SpeedTestWords::modelLabel),
                                 Binding<std::optional<std::string>>([m] { return m->selectedModel.get(); },
                                                                     [m](std::optional<std::string> name) { m->selectedModel = name; }),
                                 options, PickerStyle::menu))
                                 .disabled(running);
  // One stop whatever it says, so the focus stays on it as a run starts and ends.
  const std::string runStop(SpeedTestWords::runTest);
  // Cancel is always enabled during a run, while the run button follows canRun and so stays off
  // until the chosen model is in an installed list. The wording changes to a repeat only after a
  // finished run, not after a stopped or failed one.
  View runButton = running ? button(SpeedTestWords::cancel, AppButton::Role::plain, false, [m] { m->stop(); }, runStop)
                           : button(m->phase.get().kind == Kind::finished ? SpeedTestWords::runAgain : SpeedTestWords::runTest,
                                    AppButton::Role::prominent, false, [m] { m->run(); }, runStop)
                                 .disabled(!m->canRun());
  // The label and the button keep their own sizes and the picker comes first for what is left, so
  // a long model name is cut before the button is.
  View modelRow = HStack(VerticalAlignment::center, 12,
                         {Text(std::string(SpeedTestWords::modelLabel))
                              .font(Font::system(14, FontWeight::medium))
                              .foregroundColor(c.text2)
                              .fixedSize(),
                          picker.layoutPriority(1), Spacer(12), runButton.fixedSize()});
  // setMode refuses a change during a run anyway; disabling the buttons makes that visible.
  const auto modeButton = [m, running](SpeedTestMode mode) {
    return button(SpeedTestWords::modeName(mode), AppButton::Role::plain, m->mode.get() == mode, [m, mode] { m->setMode(mode); })
        .disabled(running);
  };
  const std::string_view summary =
      m->mode.get() == SpeedTestMode::sustained ? SpeedTestWords::sustainedSummary : SpeedTestWords::quickSummary;
  View modeRow = HStack(VerticalAlignment::center, 10,
                        {Text(std::string(SpeedTestWords::testLabel)).font(Font::system(14, FontWeight::medium)).foregroundColor(c.text2),
                         modeButton(SpeedTestMode::quick), modeButton(SpeedTestMode::sustained),
                         Text(std::string(summary)).font(Font::system(13)).foregroundColor(c.text2).fixedSize(false, true)})
                     .arrowKeysSelect(Axis::horizontal);
  return VStack(HorizontalAlignment::leading, 14, {modelRow, modeRow});
}

// Builds the drawn lines and the spoken sentence side by side, then hides the parts from
// accessibility and gives the whole block that one label. A line added to the drawing has to be
// added to the spoken text as well, or it will not be read out.
View speedTestProgressDisplay(const SpeedTestRunning& running, const EnvironmentValues& env) {
  const Theme::Colors& c = Theme::colors(env);
  const std::string step = running.stepText();
  const double fraction = running.fraction;
  // The reader's closure runs at layout, after this function has returned, so it takes the
  // fraction and the colors by value.
  View bar = GeometryReader([fraction, c](const GeometryProxy& proxy) {
               return ZStack(Alignment::leading(),
                             {Capsule().fill(c.trackMemory),
                              Capsule().fill(c.coreA).frame(FixedFrame{.width = std::max(proxy.size.width * fraction, 6.0)})});
             })
                 .frame(FixedFrame{.height = 6})
                 .accessibilityHidden();
  ViewList lines{Text(step).font(Font::system(14, FontWeight::medium)).foregroundColor(c.text1), bar};
  // Rounded to the nearest whole percent: a fraction of 0.426 is spoken as "43 percent done".
  std::string spoken = step + ", " + std::to_string(std::llround(fraction * 100)) + " percent done";
  for (const std::string& line : running.shownRuns()) {
    lines.push_back(Text(line).font(Font::system(14).monospacedDigit()).foregroundColor(c.text2));
    spoken += ", " + line;
  }
  return VStack(HorizontalAlignment::leading, 10, std::move(lines))
      .accessibilityElement(AccessibilityChildBehavior::ignore)
      .accessibilityLabel(spoken);
}

// Puts the figures and the card side by side with the save row under them, then any messages, then
// the trace charts. The card is drawn with the look chosen in the model, so picking another look
// changes the card shown here and the one cardImageData renders.
View SpeedTestWindowView::resultArea(const SpeedTestResult& result, const EnvironmentValues& env) const {
  const Theme::Colors& c = Theme::colors(env);
  SpeedTestWindowModel* m = model;
  ViewList looks;
  for (const SpeedTestCardLook look : allCases<SpeedTestCardLook>()) {
    looks.push_back(button(title(look), AppButton::Role::plain, m->cardLook.get() == look, [m, look] { m->cardLook = look; }));
  }
  ViewList saveRow{
      Text(std::string(SpeedTestWords::cardLabel)).font(Font::system(14, FontWeight::medium)).foregroundColor(c.text2),
      // At their whole width: the checkmark of the chosen look would otherwise cut its title.
      keyboardChoices(std::move(looks), 10).fixedSize(), Spacer(12)};
  // Both saves go through the window's actions and not straight to the model, whose saveResult
  // needs a path that this view does not have.
  saveRow.push_back(button(SpeedTestWords::saveCard, AppButton::Role::plain, false, actions.saveCard));
  saveRow.push_back(button(SpeedTestWords::saveResult, AppButton::Role::plain, false, actions.saveResult));
  ViewList parts{HStack(VerticalAlignment::top, 28,
                        {View(SpeedTestResultPanel{result}).frame(FixedFrame{.width = panelWidth, .alignment = Alignment::leading()}),
                         View(SpeedTestCardView{result, m->cardLook.get(), currentTemperatureUnit(), env.locale, env.timeZone})}),
                 HStack(VerticalAlignment::center, 10, std::move(saveRow))};
  if (const auto& message = m->saveMessage.get()) {
    // Success is told from failure by the text itself, as the model keeps nothing but the message.
    // A new success message has to be added here, or it will appear with the warning sign.
    const bool saved = *message == SpeedTestWords::savedCard || *message == SpeedTestWords::savedResult;
    parts.push_back(statusLine(saved ? "checkmark.circle" : "exclamationmark.triangle", *message, env));
  }
  // Shown beside the result because keep may have failed for this very run. The model sets this
  // message for failures and clears it otherwise, so the warning sign is fixed.
  if (const auto& message = m->historyMessage.get()) parts.push_back(statusLine("exclamationmark.triangle", *message, env));
  // The charts come from the model's finished result, the same one this area is given by
  // phaseSection. The divider is added together with them, so it never stands alone at the end.
  if (const auto charts = m->traceCharts(currentTemperatureUnit())) {
    parts.push_back(speedTestDivider(env));
    parts.push_back(View(SpeedTestTraceView{*charts, paneWidth}));
  }
  return VStack(HorizontalAlignment::leading, 18, std::move(parts));
}

// The dereferences rely on how Phase values are made: runningWith fills the progress and finished
// fills the result. A phase put together by hand with the kind alone would break this.
View SpeedTestWindowView::phaseSection(const EnvironmentValues& env) const {
  const SpeedTestWindowModel::Phase& phase = model->phase.get();
  switch (phase.kind) {
    case Kind::idle: return EmptyView();
    case Kind::running: return speedTestProgressDisplay(*phase.running, env);
    case Kind::finished: return resultArea(*phase.result, env);
    case Kind::error: return statusLine("exclamationmark.triangle", phase.message, env);
    case Kind::stopped: return statusLine("stop.circle", std::string(SpeedTestWords::stopped), env);
  }
  return EmptyView();
}

View SpeedTestWindowView::body(BodyContext& cx) const {
  const EnvironmentValues& env = cx.environment();
  const Theme::Colors& c = Theme::colors(env);
  ViewList parts{header(env), paneSwitch()};
  // The tab decides only what is drawn. A test goes on while the history shows, and its progress
  // is there again when the user switches back.
  if (model->tab.get() == SpeedTestWindowModel::Tab::history) {
    parts.push_back(View(SpeedTestHistoryView{model, paneWidth, forPicture}));
  } else {
    parts.push_back(modelsSection(env));
    parts.push_back(phaseSection(env));
  }
  View content = VStack(HorizontalAlignment::leading, 20, std::move(parts))
                     .padding(padding)
                     .frame(FixedFrame{.width = contentWidth() , .alignment = Alignment::topLeading()})
                     .background(c.chartWell);
  // A picture needs the content at its full height, so it leaves before the scroll view and its
  // height cap are added.
  if (forPicture) return content;
  // The background is repeated on the scroll view, so space that the content does not fill has the
  // same color.
  return ScrollView(content).frame(FlexibleFrame{.maxHeight = heightCap()}).background(c.chartWell);
}

}  // namespace vorbel
