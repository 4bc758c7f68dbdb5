#include "MonitorUI/Settings/AlertRulesGroup.h"

#include "MonitorModel/Settings/AlertAppPicker.h"
#include "MonitorModel/Settings/AlertRuleEdits.h"
#include "MonitorModel/Settings/SettingsEntry.h"
#include "MonitorUI/Settings/NumberStepperRow.h"
#include "MonitorUI/Settings/SettingsControls.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/ScrollView.h"
#include "Platform/ViewKit/Text.h"

namespace vorbel {

namespace {

using Stat = AlertRule::Stat;
using Direction = AlertRule::Direction;

const Theme::Colors& dark() { return Theme::colors(ColorScheme::dark); }

constexpr double pickerListHeight = 240;

// One edit of the rule with `id`, written at once; nothing when the rule has gone.
void editRule(AppSettings* settings, const Uuid& id, const std::function<void(AlertRule&)>& change) {
  settings->changeAlertRules([&](std::vector<AlertRule>& rules) { AlertRuleEdits::change(rules, id, change); });
}

template <class T>
Binding<T> ruleField(AppSettings* settings, const Uuid& id, T (*read)(const AlertRule&), void (*write)(AlertRule&, T)) {
  return Binding<T>(
      [settings, id, read] {
        for (const AlertRule& rule : settings->alertRules()) {
          if (rule.id == id) return read(rule);
        }
        return T{};
      },
      [settings, id, write](T value) { editRule(settings, id, [&](AlertRule& rule) { write(rule, value); }); });
}

View caption(std::string words) {
  return Text(std::move(words)).font(Font::system(13)).foregroundStyle(dark().text3);
}

View header() {
  const auto& c = dark();
  const SettingsEntry& entry = SettingsEntry::alertRules();
  return ringedRow(VStack(HorizontalAlignment::leading, 2,
                          {Text(entry.title)
                               .font(Font::system(17, FontWeight::semibold))
                               .foregroundStyle(c.text1)
                               .accessibilityAddTraits(AccessibilityTrait::isHeader),
                           caption(entry.subtitle).fixedSize(false, true)}),
                   entry.id);
}

// A titled line with a stepper for one whole number of the rule.
View stepperRow(NumberStepperRow stepper) {
  const std::string title = stepper.title;
  const std::string subtitle = stepper.subtitle;
  return SettingsRowLabel(std::nullopt, title, subtitle, View(std::move(stepper)));
}

}  // namespace

std::optional<Uuid> AlertRulesGroup::shownOpen(const std::optional<Uuid>& openPicker,
                                               const std::optional<PicturePicker>& picturePicker) {
  return picturePicker ? std::optional<Uuid>(picturePicker->rule) : openPicker;
}

std::optional<Uuid> AlertRulesGroup::toggled(const std::optional<Uuid>& shownOpen, const Uuid& rule) {
  if (shownOpen == rule) return std::nullopt;
  return rule;
}

View AlertRulesGroup::body(BodyContext& cx) const {
  if (!settings) return View();
  SettingsNavigation* navigation = cx.environment().get<SettingsNavigationKey>();
  const State<std::optional<Uuid>> openPicker = cx.state(std::optional<Uuid>());
  const State<std::string> search = cx.state(std::string());
  // The open picker's order so far: its rows keep their places while the busiest apps change.
  const State<std::vector<AlertApp>> pickerOrder = cx.state(std::vector<AlertApp>());
  AppSettings* s = settings;
  const std::optional<Uuid> open = shownOpen(openPicker.get(), picturePicker);
  const std::string filter = picturePicker ? picturePicker->search : search.get();

  ViewList parts{header()};
  for (const AlertRule& rule : s->alertRules()) {
    const Uuid id = rule.id;
    const std::string prefix = AlertRuleEdits::prefix(id);
    const AlertRule::StatInfo& info = AlertRule::info(rule.stat);
    ViewList rows;

    std::vector<std::pair<Stat, std::string>> stats;
    for (Stat stat : allCases<Stat>()) stats.emplace_back(stat, std::string(AlertRule::info(stat).choiceName));
    rows.push_back(SettingsRow(
        prefix + ".stat", std::nullopt, "Watch", std::nullopt, View(),
        {ChoiceGroup<Stat>("Watch",
                           ruleField<Stat>(s, id, [](const AlertRule& r) { return r.stat; },
                                           [](AlertRule& r, Stat stat) { r = r.with(stat); }),
                           std::move(stats), 60, prefix + ".stat")}));

    if (rule.stat == Stat::appCPU) {
      const bool isOpen = open == id;
      const auto latest = processes;
      const auto runningApps = [latest, app = rule.app] {
        return AlertRule::appChoices(latest ? latest() : std::nullopt, app);
      };
      const auto toggle = [openPicker, search, pickerOrder, open, id, runningApps] {
        search.set(std::string());
        openPicker.set(toggled(open, id));
        pickerOrder.set(runningApps());
      };
      ViewList below;
      if (isOpen) {
        const std::optional<ProcessStats> shownApps = latest ? latest() : std::nullopt;
        const std::vector<AlertApp> running = AlertRule::appChoices(shownApps, rule.app);
        const AlertAppPicker picker(shownApps, rule, filter, pickerOrder.get());
        ViewList list;
        if (picker.showsSearch) {
          const Binding<std::string> text = picturePicker ? Binding<std::string>::constant(filter) : search.binding();
          list.push_back(View(SettingsTextField{prefix + ".app.search", "Search apps", text, forPicture, true, [] {}}));
        }
        if (picker.message) list.push_back(caption(*picker.message));
        ViewList choices;
        for (const AlertAppPicker::Choice& choice : picker.shown) {
          const AlertApp app = choice.app;
          choices.push_back(ChoiceButton(choice.id, app.name, choice.isSelected, 160,
                                         [s, id, app] { editRule(s, id, [&](AlertRule& r) { r.app = app; }); })
                                .id(ViewId(choice.id)));
        }
        if (!choices.empty()) {
          View stack = VStack(HorizontalAlignment::leading, 4, std::move(choices));
          list.push_back(forPicture ? stack
                                    : ScrollView(stack.frame(FlexibleFrame{.maxWidth = kInfinity,
                                                                           .alignment = Alignment::leading()}))
                                          .frame(FlexibleFrame{.maxHeight = pickerListHeight}));
        }
        const std::vector<AlertApp> kept = pickerOrder.get();
        below.push_back(VStack(HorizontalAlignment::leading, 4, std::move(list))
                            .onChange(running, std::function<void(const std::vector<AlertApp>&, const std::vector<AlertApp>&)>(
                                                   [pickerOrder, kept](const auto&, const auto& now) {
                                                     pickerOrder.set(AlertAppPicker::inKeptOrder(kept, now));
                                                   })));
      }
      rows.push_back(SettingsRow(
          prefix + ".app", std::nullopt, "App", "Busiest apps first, then the rest by name.",
          SettingsButton({rule.app ? rule.app->name : "Choose an app", prefix + ".app.open",
                          isOpen ? "chevron.up" : "chevron.down", false, false, toggle}),
          std::move(below)));
    }

    rows.push_back(SettingsRow(prefix + ".direction", std::nullopt, "Tell me when it is", std::nullopt,
                               ChoiceGroup<Direction>("Direction",
                                                      ruleField<Direction>(
                                                          s, id, [](const AlertRule& r) { return r.direction; },
                                                          [](AlertRule& r, Direction d) { r.direction = d; }),
                                                      {{Direction::above, std::string(word(Direction::above))},
                                                       {Direction::below, std::string(word(Direction::below))}},
                                                      68, prefix + ".direction")));
    rows.push_back(stepperRow(NumberStepperRow{
        prefix + ".value", std::string(info.label), std::string(AlertRuleEdits::valueSubtitle(rule.stat)), rule.value,
        std::string(info.unit), std::string(info.spokenUnit), info.range.lower, info.range.upper,
        [s, id](std::int64_t steps) {
          editRule(s, id, [&](AlertRule& r) { r.value = AlertRuleEdits::steppedValue(r, steps); });
        },
        [s, id](std::int64_t typed) {
          editRule(s, id, [&](AlertRule& r) { r.value = AlertRuleEdits::typedValue(r, typed); });
        },
        forPicture}));
    rows.push_back(stepperRow(NumberStepperRow{
        prefix + ".seconds", "For more than", "It has to hold the whole time.", rule.seconds, "s", "seconds",
        AlertRule::secondsRange.lower, AlertRule::secondsRange.upper,
        [s, id](std::int64_t steps) {
          editRule(s, id, [&](AlertRule& r) { r.seconds = AlertRuleEdits::steppedSeconds(r.seconds, steps); });
        },
        [s, id](std::int64_t typed) {
          editRule(s, id, [&](AlertRule& r) { r.seconds = AlertRuleEdits::typedSeconds(typed); });
        },
        forPicture}));
    rows.push_back(SettingsRow(prefix + ".remove", std::nullopt, "Remove this rule", std::nullopt,
                               SettingsButton({"Remove", prefix + ".remove.button", "trash", false, false, [s, id] {
                                                 s->changeAlertRules(
                                                     [&](std::vector<AlertRule>& rules) { AlertRuleEdits::remove(rules, id); });
                                               }})));
    parts.push_back(SettingsGroup(rule.title(), std::nullopt, std::move(rows)).id(ViewId(prefix)));
  }
  if (AlertRuleEdits::canAdd(s->alertRules())) {
    parts.push_back(SettingsButton({"Add Rule", "alertRules.add", "plus", false, false, [s] {
      s->changeAlertRules([](std::vector<AlertRule>& rules) { AlertRuleEdits::add(rules, Uuid::random()); });
    }}));
  } else {
    parts.push_back(caption(AlertRuleEdits::limitText()));
  }

  // The caller hears of every opening and closing after the first appearance; Escape closes an
  // open picker before it clears the search.
  const std::function<void(bool)> told = pickerOpened;
  const auto closePicker = [openPicker, search] {
    if (!openPicker.get()) return false;
    openPicker.set(std::nullopt);
    search.set(std::string());
    return true;
  };
  return VStack(HorizontalAlignment::leading, 16, std::move(parts))
      .onChange(openPicker.get(),
                std::function<void(const std::optional<Uuid>&, const std::optional<Uuid>&)>(
                    [told, navigation, closePicker](const std::optional<Uuid>&, const std::optional<Uuid>& now) {
                      if (told) told(now.has_value());
                      if (navigation) {
                        navigation->onEscape("alertRules.picker", SettingsNavigation::EscapeStep::list,
                                             now ? SettingsNavigation::EscapeHandler(closePicker) : nullptr);
                      }
                    }))
      .onDisappear([told, navigation] {
        if (told) told(false);
        if (navigation) navigation->onEscape("alertRules.picker", SettingsNavigation::EscapeStep::list, nullptr);
      });
}

}  // namespace vorbel
