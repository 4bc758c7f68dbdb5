#include "Platform/ViewKit/Internal/SymbolMap.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vorbel {
namespace {

// The nearest Material icon for each system symbol the views use (Material name in comments).
// Names that rows show side by side need glyphs that look apart, not merely other code points.
// Kept sorted by name for lookup.
constexpr std::pair<std::string_view, char32_t> kSymbols[] = {
    {"app.dashed", 0xe835},                              // check_box_outline_blank
    {"arrow.clockwise", 0xe5d5},                         // refresh
    {"arrow.counterclockwise", 0xe042},                  // replay
    {"arrow.down", 0xe5db},                              // arrow_downward
    {"arrow.down.circle", 0xf181},                       // arrow_circle_down
    {"arrow.down.circle.fill", 0xf181},                  // arrow_circle_down
    {"arrow.down.doc", 0xe2c4},                          // file_download
    {"arrow.right.to.line", 0xe5dd},                     // last_page
    {"arrow.up", 0xe5d8},                                // arrow_upward
    {"arrow.up.arrow.down", 0xe8d5},                     // swap_vert
    {"arrow.up.doc", 0xe9fc},                            // upload_file
    {"arrow.up.forward.app", 0xe89e},                    // open_in_new
    {"arrow.uturn.backward", 0xe166},                    // undo
    {"battery.100", 0xe1a4},                             // battery_full
    {"battery.25percent", 0xebe0},                       // battery_2_bar
    {"battery.50percent", 0xebe2},                       // battery_4_bar
    {"bell", 0xe7f4},                                    // notifications
    {"bolt.fill", 0xea0b},                               // bolt
    {"bolt.square.fill", 0xe932},                        // offline_bolt
    {"brain", 0xea4a},                                   // psychology
    {"brain.head.profile", 0xea4a},                      // psychology
    {"chart.bar", 0xe26b},                               // bar_chart
    {"chart.bar.fill", 0xe26b},                          // bar_chart
    {"chart.line.downtrend.xyaxis", 0xe8e3},             // trending_down
    {"chart.line.uptrend.xyaxis", 0xe8e5},               // trending_up
    {"chart.xyaxis.line", 0xe6e1},                       // show_chart
    {"checkmark", 0xe5ca},                               // check
    {"checkmark.circle", 0xe92d},                        // check_circle_outline
    {"chevron.down", 0xe5cf},                            // expand_more
    {"chevron.left", 0xe5cb},                            // chevron_left
    {"chevron.right", 0xe5cc},                           // chevron_right
    {"chevron.right.circle.fill", 0xeaaa},               // arrow_circle_right
    {"chevron.up", 0xe5ce},                              // expand_less
    {"chevron.up.chevron.down", 0xe5d7},                 // unfold_more
    {"circle", 0xe40c},                                  // panorama_fish_eye
    {"circle.dashed", 0xe836},                           // radio_button_unchecked
    {"circle.fill", 0xef4a},                             // circle
    {"clock", 0xe8b5},                                   // schedule
    {"clock.arrow.circlepath", 0xe889},                  // history
    {"cpu", 0xe322},                                     // memory (a chip)
    {"cube", 0xe9fe},                                    // view_in_ar
    {"cup.and.heat.waves", 0xe541},                      // local_cafe
    {"desktopcomputer", 0xe30b},                         // desktop_mac
    {"diamond.fill", 0xead5},                            // diamond
    {"doc.on.clipboard", 0xe14f},                        // content_paste
    {"doc.on.doc", 0xe14d},                              // content_copy
    {"doc.text", 0xe873},                                // description
    {"ellipsis.circle", 0xe5d3},                         // more_horiz
    {"envelope", 0xe0e1},                                // mail_outline
    {"exclamationmark.octagon.fill", 0xe160},            // report
    {"exclamationmark.triangle", 0xf083},                // warning_amber
    {"exclamationmark.triangle.fill", 0xe002},           // warning
    {"eye", 0xe8f4},                                     // visibility
    {"eye.slash", 0xe8f5},                               // visibility_off
    {"fan", 0xebd5},                                     // cyclone (a spinning fan)
    {"flame.fill", 0xef55},                              // local_fire_department
    {"gauge.open.with.lines.needle.33percent", 0xe9e4},  // speed
    {"gauge.with.dots.needle.100percent", 0xe9e4},       // speed
    {"gauge.with.dots.needle.33percent", 0xe9e4},        // speed
    {"gearshape", 0xe8b8},                               // settings
    {"hare.fill", 0xe566},                               // directions_run
    {"hourglass", 0xe88b},                               // hourglass_empty
    {"info.circle", 0xe88f},                             // info_outline
    {"internaldrive", 0xe1db},                           // storage
    {"internaldrive.fill", 0xe610},                      // disc_full (storage is the plain drive's)
    {"laptopcomputer", 0xe31e},                          // laptop
    {"line.3.horizontal", 0xe5d2},                       // menu
    {"list.number", 0xe242},                             // format_list_numbered
    {"lock", 0xe897},                                    // lock
    {"macmini", 0xe30b},                                 // desktop_mac
    {"macpro.gen3", 0xe875},                             // dns (a tower)
    {"macstudio", 0xe30c},                               // desktop_windows
    {"macwindow", 0xf088},                               // window
    {"magnifyingglass", 0xe8b6},                         // search
    {"memorychip", 0xe322},                              // memory
    {"menubar.rectangle", 0xe069},                       // web_asset
    {"minus", 0xe15b},                                   // remove
    {"minus.circle", 0xe15d},                            // remove_circle_outline
    {"moon.zzz", 0xef44},                                // bedtime
    {"network", 0xeb2f},                                 // lan
    {"pause.circle", 0xe036},                            // pause_circle_outline
    {"pin", 0xf10d},                                     // push_pin
    {"play.circle", 0xe039},                             // play_circle_outline
    {"play.fill", 0xe037},                               // play_arrow
    {"plus", 0xe145},                                    // add
    {"plus.circle", 0xe148},                             // add_circle_outline
    {"power", 0xe8ac},                                   // power_settings_new
    {"questionmark.circle", 0xe8fd},                     // help_outline
    {"record.circle", 0xe837},                           // radio_button_checked
    {"rectangle.2.swap", 0xe8d4},                        // swap_horiz
    {"rectangle.3.group", 0xe871},                       // dashboard
    {"slider.horizontal.3", 0xe429},                     // tune
    {"speedometer", 0xe9e4},                             // speed
    {"square.3.layers.3d", 0xe53b},                      // layers
    {"square.grid.2x2", 0xe9b0},                         // grid_view
    {"square.grid.3x3.fill", 0xe5c3},                    // apps
    {"square.stack.3d.up", 0xe53b},                      // layers
    {"stop.circle", 0xef71},                             // stop_circle
    {"terminal", 0xeb8e},                                // terminal
    {"textformat.size", 0xe245},                         // format_size
    {"thermometer.high", 0xf076},                        // thermostat
    {"thermometer.low", 0xf076},                         // thermostat
    {"thermometer.medium", 0xf076},                      // thermostat
    {"thermometer.sun", 0xe430},                         // wb_sunny (device_thermostat looks like thermostat)
    {"timer", 0xe425},                                   // timer
    {"trash", 0xe92e},                                   // delete_outline
    {"tray", 0xe156},                                    // inbox
    {"waveform.path.ecg", 0xeaa2},                       // monitor_heart
    {"wifi", 0xe63e},                                    // wifi
    {"xmark.circle", 0xe888},                            // highlight_off
    {"xmark.circle.fill", 0xe5c9},                       // cancel
};

constexpr bool sorted() {
  for (std::size_t i = 1; i < std::size(kSymbols); ++i)
    if (!(kSymbols[i - 1].first < kSymbols[i].first)) return false;
  return true;
}
static_assert(sorted(), "symbol table must stay sorted by name");

}  // namespace

std::optional<char32_t> materialCodepoint(std::string_view name) {
  auto it = std::lower_bound(std::begin(kSymbols), std::end(kSymbols), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  if (it == std::end(kSymbols) || it->first != name) return std::nullopt;
  return it->second;
}

std::vector<std::string_view> mappedSymbolNames() {
  std::vector<std::string_view> out;
  for (const auto& entry : kSymbols) out.push_back(entry.first);
  return out;
}

}  // namespace vorbel
