#pragma once
// Pictures of views kept as test artifacts for people to look at: the same content in the
// dark and the light scheme side by side, written under the build's tests/artifacts/.
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Text.h"
#include "Platform/ViewKit/View.h"

#include <QCoreApplication>
#include <QDir>

#include <functional>
#include <string>

namespace vorbel::test_support {

inline std::string artifactPath(const std::string& fileName) {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath("artifacts");
  return dir.filePath(QString::fromStdString("artifacts/" + fileName)).toStdString();
}

// The content built for each scheme, on the scheme's dropdown background, side by side.
inline View schemesSideBySide(const std::function<View(ColorScheme)>& content, double padding = 16) {
  ViewList panels;
  for (ColorScheme s : {ColorScheme::dark, ColorScheme::light}) {
    Color base = s == ColorScheme::dark ? Color::sRGB(30 / 255.0, 30 / 255.0, 34 / 255.0) : Color::sRGB(246 / 255.0, 246 / 255.0, 248 / 255.0);
    panels.push_back(content(s).padding(padding).background(base).colorScheme(s));
  }
  return HStack(VerticalAlignment::top, 0, std::move(panels));
}

// Renders at scale 2 and writes the PNG; answers the image (null when it could not be drawn).
inline QImage writePicture(const View& view, const std::string& fileName) {
  QImage image = renderImage(view);
  if (!image.isNull()) writePng(image, artifactPath(fileName));
  return image;
}

}  // namespace vorbel::test_support
