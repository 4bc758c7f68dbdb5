/*
 * Checks the request against what the plug-in offers, asks it for an answer, draws the first entry
 * and writes the picture, stopping at the first step that fails with a text for it.
 */
#include "WidgetHost/RenderToPng.h"

#include <QImageWriter>

namespace vorbel {

std::optional<std::string> renderToPng(const WidgetPlugin& plugin, const WidgetPlugin::Request& request, PluginCall call,
                                       double scale, const std::filesystem::path& output) {
  const PluginWidget* widget = plugin.widget(request.kind);
  if (!widget) return "no widget of kind \"" + request.kind + "\"";
  if (!widget->offers(request.family)) {
    return "the " + request.kind + " widget has no " + std::string(rawValue(request.family)) + " family";
  }
  const auto answer = plugin.ask(call, request);
  if (!answer) return "the plug-in gave no answer";
  // The answer stays in a local until the drawing is done, since a timeline's entries are borrowed
  // from it.
  QImage picture = plugin.render(answer->entry(0), request.family, scale);
  if (picture.isNull()) return "the widget could not be drawn";
  picture.setDevicePixelRatio(1);
  // The format is named outright, so the output's file extension does not decide it.
  QImageWriter writer(QString::fromStdString(output.string()), "png");
  if (!writer.write(picture)) return output.string() + ": " + writer.errorString().toStdString();
  return std::nullopt;
}

}  // namespace vorbel
