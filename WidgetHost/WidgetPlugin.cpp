/*
 * Opens a widget plug-in through its C function table and puts C++ values around it. Loading
 * checks the interface version first, then copies the widget descriptions, so looking up a widget
 * needs no further call into the plug-in. A request goes out as a C struct of borrowed pointers,
 * and what comes back is owned by an Answer, which frees it through the same table. Entries point
 * into their Answer and rendering takes such an entry, so plug-in, answer and entry must be let go
 * in reverse order.
 */
#include "WidgetHost/WidgetPlugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace vorbel {

namespace {

std::string text(const char* value) { return value ? value : ""; }

// The braces fill PluginWidget by position, so the order here must match the order of its fields.
PluginWidget copyWidget(const VorbelWidgetDescription& description) {
  PluginWidget widget{text(description.kind), text(description.display_name), text(description.description), {},
                      text(description.provider), {}, {}};
  for (std::size_t i = 0; i < description.family_count; ++i) {
    // A family name this host does not know is dropped, so `families` can be shorter than the
    // plug-in's count.
    if (auto family = fromRawValue<WidgetFamily>(text(description.families[i]))) widget.families.push_back(*family);
  }
  // A null title stays none rather than becoming empty text; the --list command prints its
  // configuration heading by that.
  if (description.intent_title) widget.intentTitle = description.intent_title;
  for (std::size_t i = 0; i < description.parameter_count; ++i) {
    const VorbelWidgetParameter& parameter = description.parameters[i];
    IntentParameter copy{text(parameter.name), text(parameter.title), {}, text(parameter.default_value), {}};
    for (std::size_t o = 0; o < parameter.option_count; ++o) {
      copy.options.push_back({text(parameter.options[o].raw_value), text(parameter.options[o].display_name)});
    }
    widget.parameters.push_back(std::move(copy));
  }
  return widget;
}

}  // namespace

bool PluginWidget::offers(WidgetFamily family) const {
  return std::find(families.begin(), families.end(), family) != families.end();
}

WidgetConfiguration PluginWidget::defaultConfiguration() const {
  WidgetConfiguration configuration;
  for (const IntentParameter& parameter : parameters) configuration[parameter.name] = parameter.defaultValue;
  return configuration;
}

Expected<std::shared_ptr<WidgetPlugin>, std::string> WidgetPlugin::load(const std::filesystem::path& path) {
  // RTLD_NOW resolves the plug-in's functions at once, so a missing one fails here and not in the
  // middle of a later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return unexpected(std::string("cannot load the widget plug-in: ") + dlerror());
  auto entry = reinterpret_cast<VorbelWidgetsEntryFunction>(dlsym(handle, VORBEL_WIDGETS_ENTRY_SYMBOL));
  // A missing entry point and a null table end the same way. The version is read before the rest
  // of the table, whose layout depends on it.
  const VorbelWidgetsPlugin* table = entry ? entry() : nullptr;
  if (!table || table->abi_version != VORBEL_WIDGETS_ABI_VERSION) {
    dlclose(handle);
    return unexpected(path.string() + " is not a widget plug-in this host can use");
  }
  return std::shared_ptr<WidgetPlugin>(new WidgetPlugin(handle, table));
}

WidgetPlugin::WidgetPlugin(void* handle, const VorbelWidgetsPlugin* table) : handle_(handle), table_(table) {
  for (std::size_t i = 0; i < table_->widget_count; ++i) widgets_.push_back(copyWidget(table_->widgets[i]));
}

// The plug-in stays loaded: Qt keeps pointers into it (fonts, meta objects) for the process's life.
WidgetPlugin::~WidgetPlugin() = default;

// The pointer leads into `widgets_`, which is filled in the constructor alone, so it holds as long
// as this object does. With two widgets of one kind the first is found.
const PluginWidget* WidgetPlugin::widget(std::string_view kind) const {
  for (const PluginWidget& widget : widgets_) {
    if (widget.kind == kind) return &widget;
  }
  return nullptr;
}

std::optional<WidgetPlugin::Answer> WidgetPlugin::ask(PluginCall call, const Request& request) const {
  if (!widget(request.kind)) return std::nullopt;
  // Two parallel arrays, name i going with value i. They borrow the request's strings, which
  // outlive the call below.
  std::vector<const char*> names, values;
  for (const auto& [name, value] : request.configuration) {
    names.push_back(name.c_str());
    values.push_back(value.c_str());
  }
  const WidgetPointSize size = pointSize(request.family);
  const VorbelWidgetRequest c{request.kind.c_str(), rawValue(request.family).data(), size.width, size.height,
                              names.size(), names.data(), values.data()};
  switch (call) {
    case PluginCall::placeholder:
    case PluginCall::snapshot: {
      VorbelWidgetEntry* entry = call == PluginCall::placeholder ? table_->placeholder(&c) : table_->snapshot(&c);
      if (!entry) return std::nullopt;
      return Answer(this, entry, nullptr);
    }
    case PluginCall::timeline: {
      VorbelWidgetTimeline* timeline = table_->timeline(&c);
      // A timeline without entries is freed here, since no Answer takes it over, and counts as no
      // answer. So an Answer made here has at least one entry.
      if (!timeline || table_->timeline_entry_count(timeline) == 0) {
        if (timeline) table_->free_timeline(timeline);
        return std::nullopt;
      }
      return Answer(this, nullptr, timeline);
    }
  }
  return std::nullopt;
}

QImage WidgetPlugin::render(const Entry& entry, WidgetFamily family, double scale) const {
  const WidgetPointSize size = pointSize(family);
  // Rounded up so that a part of a pixel is not cut off: 101 points at scale 1.5 are 151.5, so 152
  // pixels.
  QImage image(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  // The plug-in draws straight into the image's memory, and 0 means it succeeded.
  if (table_->render(entry.entry_, scale, image.bits(), image.width(), image.height(), int(image.bytesPerLine())) != 0) return {};
  image.setDevicePixelRatio(scale);
  return image;
}

WallTime WidgetPlugin::Entry::date() const { return WallTime(std::chrono::milliseconds(plugin_->table_->entry_date(entry_))); }

std::string WidgetPlugin::Entry::label() const { return text(plugin_->table_->entry_label(entry_)); }

// Emptying `other` leaves one owner, so its destructor frees nothing.
WidgetPlugin::Answer::Answer(Answer&& other) noexcept
    : plugin_(other.plugin_), single_(std::exchange(other.single_, nullptr)), timeline_(std::exchange(other.timeline_, nullptr)) {}

WidgetPlugin::Answer& WidgetPlugin::Answer::operator=(Answer&& other) noexcept {
  if (this != &other) {
    // What this answer held is freed through its old plug-in, so this comes before `plugin_` is
    // replaced.
    release();
    plugin_ = other.plugin_;
    single_ = std::exchange(other.single_, nullptr);
    timeline_ = std::exchange(other.timeline_, nullptr);
  }
  return *this;
}

WidgetPlugin::Answer::~Answer() { release(); }

void WidgetPlugin::Answer::release() {
  if (single_) plugin_->table_->free_entry(single_);
  if (timeline_) plugin_->table_->free_timeline(timeline_);
  single_ = nullptr;
  timeline_ = nullptr;
}

std::size_t WidgetPlugin::Answer::size() const { return single_ ? 1 : plugin_->table_->timeline_entry_count(timeline_); }

// The index does not matter for a single entry. The Entry owns nothing and must not be used after
// this answer is gone.
WidgetPlugin::Entry WidgetPlugin::Answer::entry(std::size_t index) const {
  return Entry(plugin_, single_ ? single_ : plugin_->table_->timeline_entry(timeline_, index));
}

std::optional<WallTime> WidgetPlugin::Answer::refreshAt() const {
  if (!timeline_) return std::nullopt;
  return WallTime(std::chrono::milliseconds(plugin_->table_->timeline_refresh_at(timeline_)));
}

}  // namespace vorbel
