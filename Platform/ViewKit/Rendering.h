#pragma once
// Offscreen rendering of any view to an image or a PNG file, at its ideal size or a given one.
#include "Platform/ViewKit/Accessibility.h"
#include "Platform/ViewKit/Environment.h"
#include "Platform/ViewKit/View.h"

#include <QImage>

#include <optional>
#include <string>

namespace vorbel {

struct RenderOptions {
  double scale = 2;  // pixels per point
  EnvironmentValues environment;
  std::optional<Size> size;  // absent: the view's ideal size
};

// The view drawn on a transparent image of ceil(size x scale) pixels; a null image when the
// size is empty. Needs a QGuiApplication.
QImage renderImage(const View& view, const RenderOptions& options = {});

enum class PngWriteError { cannotOpen, cannotWrite };
// Writes the image as PNG, replacing any file at `path`.
std::optional<PngWriteError> writePng(const QImage& image, const std::string& path);

// What a screen reader would find in the view laid out as renderImage lays it out.
AccessibilityNode accessibilityTree(const View& view, const RenderOptions& options = {});

}  // namespace vorbel
