#pragma once
// The widget plug-in as the host loads it: the shared object opened with dlopen, its one entry
// point checked for the interface version this host speaks, its widget list copied out, and its
// answers (placeholder, snapshot, timeline) held until the host lets them go.
#include "Platform/Base/Expected.h"
#include "Platform/Base/WallTime.h"
#include "VorbelWidgets/Configuration/IntentParameter.h"
#include "VorbelWidgets/Configuration/WidgetFamily.h"
#include "VorbelWidgets/VorbelWidgetsPlugin.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorbel {

struct PluginWidget {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<WidgetFamily> families;
  std::string provider;
  std::optional<std::string> intentTitle;
  std::vector<IntentParameter> parameters;
  bool operator==(const PluginWidget&) const = default;

  bool offers(WidgetFamily family) const;
  // Every parameter at its default.
  WidgetConfiguration defaultConfiguration() const;
};

enum class PluginCall { placeholder, snapshot, timeline };

class WidgetPlugin {
 public:
  // One entry of an answer; drawn by the plug-in that made it.
  class Entry {
   public:
    WallTime date() const;
    std::string label() const;

   private:
    friend class WidgetPlugin;
    Entry(const WidgetPlugin* plugin, const VorbelWidgetEntry* entry) : plugin_(plugin), entry_(entry) {}
    const WidgetPlugin* plugin_;
    const VorbelWidgetEntry* entry_;
  };

  // A placeholder or snapshot is a timeline of one entry that asks for nothing more.
  class Answer {
   public:
    Answer(Answer&&) noexcept;
    Answer& operator=(Answer&&) noexcept;
    ~Answer();
    std::size_t size() const;
    Entry entry(std::size_t index) const;
    std::optional<WallTime> refreshAt() const;

   private:
    friend class WidgetPlugin;
    Answer(const WidgetPlugin* plugin, VorbelWidgetEntry* single, VorbelWidgetTimeline* timeline)
        : plugin_(plugin), single_(single), timeline_(timeline) {}
    void release();
    const WidgetPlugin* plugin_;
    VorbelWidgetEntry* single_;
    VorbelWidgetTimeline* timeline_;
  };

  struct Request {
    std::string kind;
    WidgetFamily family = WidgetFamily::systemSmall;
    WidgetConfiguration configuration;
  };

  // Opens the plug-in; an error text says why it cannot be used.
  static Expected<std::shared_ptr<WidgetPlugin>, std::string> load(const std::filesystem::path& path);
  ~WidgetPlugin();
  WidgetPlugin(const WidgetPlugin&) = delete;
  WidgetPlugin& operator=(const WidgetPlugin&) = delete;

  const std::vector<PluginWidget>& widgets() const { return widgets_; }
  const PluginWidget* widget(std::string_view kind) const;

  // None for a kind the plug-in does not offer.
  std::optional<Answer> ask(PluginCall call, const Request& request) const;
  // The entry at `scale` pixels per point at its family's size; a null image when drawing failed.
  QImage render(const Entry& entry, WidgetFamily family, double scale) const;

 private:
  WidgetPlugin(void* handle, const VorbelWidgetsPlugin* table);

  [[maybe_unused]] void* handle_;  // never closed: see the destructor
  const VorbelWidgetsPlugin* table_;
  std::vector<PluginWidget> widgets_;
};

}  // namespace vorbel
