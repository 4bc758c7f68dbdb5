#pragma once
// Inside the view kit: text measurement, line breaking, truncation and drawing over HarfBuzz
// (shaping with OpenType features such as tabular digits) and QRawFont (glyph drawing), both
// reading the same font files, so sizes are exact and the same on every machine. Lines are
// ordered with the Unicode bidirectional algorithm (ICU), so right-to-left words and the numbers
// among them read as written.
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Font.h"
#include "Platform/ViewKit/Geometry.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QBrush;
class QRawFont;
struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace vorbel {

class FontFace;

struct TextStyle {
  Font font;
  double tracking = 0;  // points added after every glyph
  bool operator==(const TextStyle&) const = default;
};

// A stretch of a paragraph in a style of its own; concatenated texts are several.
struct TextSpan {
  std::string text;
  TextStyle style;
  bool operator==(const TextSpan&) const = default;
};

struct TextOptions {
  std::optional<int> lineLimit;
  TruncationMode truncation = TruncationMode::tail;
  double minimumScaleFactor = 1;
  bool operator==(const TextOptions&) const = default;
};

// A line's glyphs are in visual order, left to right; its text is in logical order.
struct TextLine {
  std::string text;  // what the line shows, ellipsis included
  std::vector<std::uint32_t> glyphs;
  std::vector<std::uint32_t> clusters;  // of each glyph: UTF-16 index in `text` of the first character it stands for
  std::vector<const FontFace*> faces;  // of each glyph: its span's font's, or a fallback's
  std::vector<std::uint16_t> spans;    // of each glyph: the span it comes from
  std::vector<double> x;  // pen position of each glyph, points from the line's start
  std::vector<double> y;  // vertical offset of each glyph, points (down positive)
  double width = 0;
  double top = 0;     // below the top of the text
  double ascent = 0;  // baseline below the line's top: the tallest span's on the line
  double height = 0;
  bool operator==(const TextLine&) const = default;
};

struct TextLayout {
  std::vector<TextLine> lines;
  Size size;
  double pointSize = 0;   // of the first span, after any scaling down
  double ascent = 0;      // the first line's baseline below its top
  double lineHeight = 0;  // of the tallest span's font (one line of a single style)
  bool truncated = false;
  const FontFace* face = nullptr;   // the first span's font
  std::vector<double> spanSizes;    // point size of each span, after any scaling down
  // Set when every paragraph went whole on one line at full size, nothing cut: what decides
  // which other proposals lay out the same lines (see layoutServes).
  struct WholeParagraphs {
    double fitFrom = 0;           // the least width their lines fit (lines without trailing spaces)
    int count = 0;
    bool unwrapped = false;       // laid out for no width: the lines keep trailing spaces
    bool trailingSpaces = false;  // some paragraph ends in spaces
  };
  std::optional<WholeParagraphs> wholeParagraphs;
};

// Lays out `text` for a proposal: unspecified (or infinite) width gives the ideal, unwrapped
// layout; a width wraps lines at break opportunities; a height limits the number of lines.
TextLayout layoutText(const std::string& text, const TextStyle& style, const TextOptions& options,
                      ProposedSize proposal);
// The same for a paragraph of spans in different styles: each span is shaped in its own font,
// the spans of a line share one baseline (the line is as tall as its tallest span), and lines
// wrap and truncate over the whole. Scaling down shrinks every span alike.
TextLayout layoutText(const std::vector<TextSpan>& spans, const TextOptions& options, ProposedSize proposal);
// Whether `layout`, laid out by layoutText with `options` for some proposal, is exactly what
// `proposal` gives too, so a text is laid out once for every width that holds its whole lines
// (its ideal width and wider ones).
bool layoutServes(const TextLayout& layout, const TextOptions& options, ProposedSize proposal);
// The layout for `proposal`, as layoutText gives it, to keep. A row asks every text for its least
// width (a proposed width of zero), which breaks it between characters: that answer is kept per
// spans, options and proposal and shared, by texts alike and by a reading that shows a value again;
// heights that limit the lines alike (none, or any when one line at most is allowed) share it too.
std::shared_ptr<const TextLayout> sharedLayout(const std::vector<TextSpan>& spans, const TextOptions& options,
                                               ProposedSize proposal);
// How many times layoutText laid a text out (for tests).
std::uint64_t textsLaidOut();
// Draws the lines in `frame` (points), each aligned inside the frame's width.
void drawText(QPainter& painter, const TextLayout& layout, const Rect& frame, TextAlignment alignment,
              const QBrush& brush);
// With a brush per span (a span beyond the brushes takes the last one). With a pixel scale each
// baseline lands on the pixel row nearest its exact place, so texts aligned on a baseline share
// a row whatever their sizes.
void drawText(QPainter& painter, const TextLayout& layout, const Rect& frame, TextAlignment alignment,
              const std::vector<QBrush>& brushes, double pixelScale = 0);

// Where drawText paints ink for `layout` in a frame at the origin (leading alignment, no pixel
// scale): the union of its glyphs' outlines, before antialiasing. None when that cannot be told
// from outlines (a glyph drawn from a bitmap, as colour emoji are).
std::optional<Rect> textInk(const TextLayout& layout);

// The face for a font: Inter or JetBrains Mono at the nearest weight. When that file cannot be
// read, DejaVu Sans (Mono) of the same boldness stands in, else any readable listed face, else an
// installed one, so text draws whenever some font can be read.
const FontFace& fontFace(const Font& font);
// Faces for characters a font lacks, tried in order (CJK, symbols and emoji, other scripts).
// A fixed list of packaged files, so text measures the same on every machine.
const std::vector<const FontFace*>& fallbackFaces(const Font& font);
// The face for a character that neither a font nor any of its fallbacks has: an installed face
// that has it, at the font's weight or the nearest one installed, asked for once per character and
// weight; none when no installed face has it.
const FontFace* installedFaceFor(char32_t c, FontWeight weight);

// Where faces come from: the kit's font files under `folder` (laid out as /usr/share/fonts is),
// and the installed font file for a character none of them has, at a weight (fontconfig's answer
// by default).
struct FontSources {
  std::string folder;
  std::function<std::optional<std::string>(char32_t, FontWeight)> installedFileWith;
};
FontSources defaultFontSources();
// Takes faces from `sources` from now on (for tests); installed faces already found are forgotten.
void setFontSources(FontSources sources);
// The Material Icons face used for system symbols.
const FontFace& symbolFace();
// Loads the kit's fonts into QFontDatabase once (so Qt widgets use the same files).
void registerFonts();
// Lets the shaped texts and sized fonts that every face keeps go, and the kept least-width layouts
// (when a window closed, whose texts nobody draws now); they are made again as texts are drawn.
void releaseTextCaches();
// Lets go of what shaping taught every face (lookup tables and shaping plans, about 190 KiB after
// every window was open): rarely, after a window closed, as loading them again costs. Main thread
// only: no text may be measured or drawn meanwhile.
void releaseShapingTables();

class FontFace {
 public:
  explicit FontFace(std::string path);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool isValid() const { return font_ != nullptr; }
  const std::string& path() const { return path_; }
  double unitsPerEm() const { return upem_; }
  double ascender() const { return ascender_; }   // font units, up positive
  double descender() const { return descender_; } // font units, negative below the baseline
  double lineGap() const { return lineGap_; }
  std::uint32_t glyphFor(char32_t codepoint) const;
  QRawFont rawFont(double pixelSize) const;
  // How many times any face has read its font file into a sized font (other sizes share it).
  static std::uint64_t fontFilesRead();

  struct Glyph {
    std::uint32_t id;
    std::uint32_t cluster;  // UTF-16 index of the first code unit it stands for
    double advance;         // font units
    double xOffset;
    double yOffset;
  };
  // Shaped glyphs of `text` in visual order, with `tnum` when `tabularDigits`; cached. The text is
  // one directional run: right to left when `rightToLeft`.
  std::shared_ptr<const std::vector<Glyph>> shape(const QString& text, bool tabularDigits, bool rightToLeft = false) const;
  // Drops the cached shapes and sized fonts (see releaseTextCaches).
  void releaseCaches() const;
  // Makes the face's shaping engine again (see releaseShapingTables).
  void releaseShapingTables() const;

 private:
  std::string path_;
  hb_blob_t* blob_ = nullptr;
  mutable hb_face_t* face_ = nullptr;  // made again by releaseShapingTables
  mutable hb_font_t* font_ = nullptr;
  static hb_font_t* makeFont(hb_face_t* face, double upem);
  double upem_ = 1000;
  double ascender_ = 0;
  double descender_ = 0;
  double lineGap_ = 0;
  struct Caches;
  std::unique_ptr<Caches> caches_;
};

}  // namespace vorbel
