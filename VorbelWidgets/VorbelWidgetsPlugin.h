/* The widget plug-in's one entry point, as the widget host loads it with dlopen: the exported
 * function "vorbel_widgets_entry" answers the plug-in's table. The table lists the widgets the
 * plug-in offers (kind, names, families, provider, configuration choices with their raw values)
 * and answers the host's three requests for a placed widget: a placeholder, a snapshot and a
 * timeline. An entry is drawn into a pixel buffer the host owns. Plain C, so that host and
 * plug-in agree on nothing but this header; every call runs on the host's main (GUI) thread.
 * Texts are UTF-8; dates are milliseconds since 1970. */
#ifndef VORBEL_WIDGETS_PLUGIN_H
#define VORBEL_WIDGETS_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VORBEL_WIDGETS_ABI_VERSION 1
#define VORBEL_WIDGETS_ENTRY_SYMBOL "vorbel_widgets_entry"

typedef struct VorbelWidgetOption {
  const char* raw_value;
  const char* display_name;
} VorbelWidgetOption;

typedef struct VorbelWidgetParameter {
  const char* name; /* the key in a stored configuration */
  const char* title;
  const char* default_value; /* a raw value */
  size_t option_count;
  const VorbelWidgetOption* options;
} VorbelWidgetParameter;

typedef struct VorbelWidgetDescription {
  const char* kind;
  const char* display_name;
  const char* description;
  size_t family_count;
  const char* const* families; /* "systemSmall", "systemMedium", "systemLarge" */
  const char* provider;        /* "FeedProvider", "StatProvider" or "MachineProvider" */
  const char* intent_title;    /* NULL for a widget without configuration */
  size_t parameter_count;
  const VorbelWidgetParameter* parameters;
} VorbelWidgetDescription;

/* One placed widget's request: its kind, family, display size in points, and its stored
 * configuration as parallel lists of parameter names and raw values. */
typedef struct VorbelWidgetRequest {
  const char* kind;
  const char* family;
  double width;
  double height;
  size_t configuration_count;
  const char* const* configuration_names;
  const char* const* configuration_values;
} VorbelWidgetRequest;

typedef struct VorbelWidgetEntry VorbelWidgetEntry;       /* opaque */
typedef struct VorbelWidgetTimeline VorbelWidgetTimeline; /* opaque */

typedef struct VorbelWidgetsPlugin {
  uint32_t abi_version; /* VORBEL_WIDGETS_ABI_VERSION */
  size_t widget_count;
  const VorbelWidgetDescription* widgets;

  /* NULL for a kind the plug-in does not offer. The answers are freed by the host. */
  VorbelWidgetEntry* (*placeholder)(const VorbelWidgetRequest* request);
  VorbelWidgetEntry* (*snapshot)(const VorbelWidgetRequest* request);
  VorbelWidgetTimeline* (*timeline)(const VorbelWidgetRequest* request);

  size_t (*timeline_entry_count)(const VorbelWidgetTimeline* timeline);
  /* Borrowed from the timeline. */
  const VorbelWidgetEntry* (*timeline_entry)(const VorbelWidgetTimeline* timeline, size_t index);
  /* When the host should ask for a new timeline. */
  int64_t (*timeline_refresh_at)(const VorbelWidgetTimeline* timeline);
  int64_t (*entry_date)(const VorbelWidgetEntry* entry);
  /* The entry's spoken text, for the window's accessible name; valid while the entry lives. */
  const char* (*entry_label)(const VorbelWidgetEntry* entry);

  /* Draws the entry at `scale` pixels per point into width x height pixels of premultiplied
   * 32-bit ARGB (the host's QImage::Format_ARGB32_Premultiplied), `stride` bytes a row.
   * Answers 0 on success. */
  int (*render)(const VorbelWidgetEntry* entry, double scale, uint8_t* pixels, int width, int height, int stride);

  void (*free_entry)(VorbelWidgetEntry* entry);
  void (*free_timeline)(VorbelWidgetTimeline* timeline);
} VorbelWidgetsPlugin;

typedef const VorbelWidgetsPlugin* (*VorbelWidgetsEntryFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
