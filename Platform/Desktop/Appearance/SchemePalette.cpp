/*
 * Maps a light or dark scheme to a complete QPalette, from one set of base colours per scheme and
 * a highlight common to both.
 */
#include "Platform/Desktop/Appearance/SchemePalette.h"

namespace vorbel {

QPalette schemePalette(ColorScheme scheme) {
  const bool dark = scheme == ColorScheme::dark;
  const QColor window = dark ? QColor(0x2c, 0x2c, 0x2f) : QColor(0xf4, 0xf4, 0xf5);
  const QColor text = dark ? QColor(0xf2, 0xf2, 0xf4) : QColor(0x1c, 0x1c, 0x1e);
  const QColor base = dark ? QColor(0x1e, 0x1e, 0x20) : QColor(0xff, 0xff, 0xff);
  const QColor button = dark ? QColor(0x3a, 0x3a, 0x3e) : QColor(0xe8, 0xe8, 0xea);
  const QColor muted = dark ? QColor(0x8e, 0x8e, 0x93) : QColor(0x8a, 0x8a, 0x8e);
  // The arguments go by position: window text, button, light, dark, mid, text, bright text, base,
  // window. The three bevel shades derive from the button colour.
  QPalette palette(text, button, button.lighter(130), button.darker(150), button.darker(120), text, text, base, window);
  palette.setColor(QPalette::ToolTipBase, window);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
  palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
  palette.setColor(QPalette::PlaceholderText, muted);
  // The constructor gives disabled text the same colour as active text, so these roles are muted
  // for the Disabled group alone.
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, muted);
  }
  return palette;
}

}  // namespace vorbel
