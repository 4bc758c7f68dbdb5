/*
 * Offers the widgets to the host as a C table of descriptions and functions. A request passes
 * through readRequest, which settles the widget, family, size and configuration, then through
 * WidgetProvider, and comes back as a heap object the host reads through the table's accessors.
 * The host returns each one through free_entry or free_timeline. An entry obtained from a timeline
 * belongs to that timeline and must not be freed or used after it.
 */
#include "VorbelWidgets/PluginTable.h"

#include "VorbelWidgets/FeedWidgetView.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <deque>

struct VorbelWidgetEntry {
  // The size travels with the content because render() is given only the entry and a scale. The
  // label is stored so that entry_label can return a pointer that lasts as long as the entry.
  vorbel::FeedEntry entry;
  vorbel::WidgetPointSize size;
  std::string label;
};

struct VorbelWidgetTimeline {
  // The host gets pointers to these elements, so the vector must not change once timeline() has
  // returned.
  std::vector<VorbelWidgetEntry> entries;
  vorbel::WallTime refreshAt;
};

namespace vorbel {

namespace {

// The C descriptions keep pointers into these, built once for the life of the process.
struct Descriptions {
  // Deques, because adding at the end leaves existing elements where they are; the references and
  // pointers taken while building stay valid.
  std::deque<std::vector<VorbelWidgetOption>> options;
  std::deque<std::vector<VorbelWidgetParameter>> parameters;
  std::deque<std::vector<const char*>> families;
  std::deque<std::string> texts;
  std::vector<VorbelWidgetDescription> widgets;

  const char* keep(std::string_view text) { return texts.emplace_back(text).c_str(); }

  Descriptions() {
    for (const MachineWidget& widget : machineWidgets()) {
      auto& familyNames = families.emplace_back();
      // data() serves as a C string here only because the raw values are string literals; a
      // string_view in general need not end in a null character.
      for (WidgetFamily family : widget.families) familyNames.push_back(rawValue(family).data());
      auto& parameterList = parameters.emplace_back();
      for (const IntentParameter& parameter : widget.parameters) {
        auto& optionList = options.emplace_back();
        for (const IntentOption& option : parameter.options) optionList.push_back({option.rawValue.c_str(), option.displayName.c_str()});
        // The option list is complete before its data() is taken, since a later push_back could
        // move its storage. The same holds for the family and parameter lists below.
        parameterList.push_back({parameter.name.c_str(), parameter.title.c_str(), parameter.defaultValue.c_str(),
                                 optionList.size(), optionList.data()});
      }
      widgets.push_back({widget.kind.c_str(), widget.displayName.c_str(), widget.description.c_str(), familyNames.size(),
                         familyNames.data(), rawValue(widget.provider).data(),
                         widget.intentTitle ? widget.intentTitle->c_str() : nullptr, parameterList.size(),
                         parameterList.empty() ? nullptr : parameterList.data()});
    }
  }
};

// Not owned: a test's environment must outlive its use here, and setting null brings back the
// standard one.
const FeedEnvironment* testEnvironment = nullptr;

const FeedEnvironment& environment() {
  static const FeedEnvironment standard = FeedEnvironment::standard();
  return testEnvironment ? *testEnvironment : standard;
}

struct Request {
  const MachineWidget* widget = nullptr;
  WidgetContext context;
  WidgetConfiguration configuration;
};

std::optional<Request> readRequest(const VorbelWidgetRequest* request) {
  // No answer here, or for an unknown kind below, makes the three request functions return null.
  if (!request || !request->kind) return std::nullopt;
  const MachineWidget* widget = machineWidget(request->kind);
  if (!widget) return std::nullopt;
  // A family the widget does not offer draws as its first.
  std::optional<WidgetFamily> family = request->family ? fromRawValue<WidgetFamily>(request->family) : std::nullopt;
  // For example, "systemLarge" asked of the rings widget becomes systemSmall. front() needs a
  // non-empty list, so each row of the widget table must name at least one family.
  if (!family || std::find(widget->families.begin(), widget->families.end(), *family) == widget->families.end()) {
    family = widget->families.front();
  }
  Request answer{widget, {*family, {request->width, request->height}}, {}};
  // One bad side replaces both: a systemMedium request with width 0 and height 200 gets 364 by
  // 170.
  if (!std::isfinite(answer.context.size.width) || !std::isfinite(answer.context.size.height) ||
      answer.context.size.width <= 0 || answer.context.size.height <= 0) {
    answer.context.size = pointSize(*family);
  }
  for (std::size_t i = 0; i < request->configuration_count; ++i) {
    const char* name = request->configuration_names ? request->configuration_names[i] : nullptr;
    const char* value = request->configuration_values ? request->configuration_values[i] : nullptr;
    // A pair with a null name or value is skipped, and a repeated name keeps its last value.
    if (name && value) answer.configuration[name] = value;
  }
  return answer;
}

VorbelWidgetEntry makeEntry(FeedEntry entry, WidgetPointSize size) {
  // The label must be made before the entry is moved from in the next statement.
  std::string label = spokenText(entry.content);
  return {std::move(entry), size, std::move(label)};
}

VorbelWidgetEntry* placeholder(const VorbelWidgetRequest* request) {
  const auto read = readRequest(request);
  if (!read) return nullptr;
  return new VorbelWidgetEntry(makeEntry(WidgetProvider(*read->widget, environment()).placeholder(read->context), read->context.size));
}

VorbelWidgetEntry* snapshot(const VorbelWidgetRequest* request) {
  const auto read = readRequest(request);
  if (!read) return nullptr;
  return new VorbelWidgetEntry(
      makeEntry(WidgetProvider(*read->widget, environment()).snapshot(read->configuration, read->context), read->context.size));
}

VorbelWidgetTimeline* timeline(const VorbelWidgetRequest* request) {
  const auto read = readRequest(request);
  if (!read) return nullptr;
  FeedTimeline timeline = WidgetProvider(*read->widget, environment()).timeline(read->configuration, read->context);
  auto* answer = new VorbelWidgetTimeline{{}, timeline.refreshAt};
  for (FeedEntry& entry : timeline.entries) answer->entries.push_back(makeEntry(std::move(entry), read->context.size));
  return answer;
}

// Returns the tick count without converting it, so it is in milliseconds only while WallTime
// counts milliseconds.
std::int64_t milliseconds(WallTime time) { return time.time_since_epoch().count(); }

int render(const VorbelWidgetEntry* entry, double scale, std::uint8_t* pixels, int width, int height, int stride) {
  // Four bytes per pixel: a width of 340 needs a stride of at least 1360. Writing the test as
  // !(scale > 0) also rejects NaN. A refusal returns 1 and leaves the buffer untouched.
  if (!entry || !pixels || width <= 0 || height <= 0 || stride < width * 4 || !(scale > 0) || !std::isfinite(scale)) return 1;
  const QImage drawn = renderFeedEntry(entry->entry, entry->size, scale);
  if (drawn.isNull()) return 1;
  // Wraps the host's buffer without copying it, so the painter writes straight into the host's
  // memory.
  QImage target(pixels, width, height, stride, QImage::Format_ARGB32_Premultiplied);
  // Clears what the buffer held before, so the corners outside the rounded shape and any area the
  // drawing does not reach stay transparent.
  target.fill(Qt::transparent);
  QPainter painter(&target);
  painter.drawImage(0, 0, drawn);
  return 0;
}

}  // namespace

void setFeedEnvironment(const FeedEnvironment* environment) { testEnvironment = environment; }

const VorbelWidgetsPlugin& widgetsPluginTable() {
  // Must come before the table, which takes its count and pointer from here. Both are static
  // because the host keeps using them after this returns.
  static const Descriptions descriptions;
  static const VorbelWidgetsPlugin table{
      .abi_version = VORBEL_WIDGETS_ABI_VERSION,
      .widget_count = descriptions.widgets.size(),
      .widgets = descriptions.widgets.data(),
      .placeholder = placeholder,
      .snapshot = snapshot,
      .timeline = timeline,
      .timeline_entry_count = [](const VorbelWidgetTimeline* t) -> std::size_t { return t ? t->entries.size() : 0; },
      .timeline_entry = [](const VorbelWidgetTimeline* t, std::size_t i) -> const VorbelWidgetEntry* {
        // A null timeline or an index past the end gives null.
        return t && i < t->entries.size() ? &t->entries[i] : nullptr;
      },
      .timeline_refresh_at = [](const VorbelWidgetTimeline* t) -> std::int64_t { return t ? milliseconds(t->refreshAt) : 0; },
      .entry_date = [](const VorbelWidgetEntry* e) -> std::int64_t { return e ? milliseconds(e->entry.date) : 0; },
      .entry_label = [](const VorbelWidgetEntry* e) -> const char* { return e ? e->label.c_str() : ""; },
      .render = render,
      .free_entry = [](VorbelWidgetEntry* e) { delete e; },
      .free_timeline = [](VorbelWidgetTimeline* t) { delete t; },
  };
  return table;
}

}  // namespace vorbel
