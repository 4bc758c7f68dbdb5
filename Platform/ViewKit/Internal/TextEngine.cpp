#include "Platform/ViewKit/Internal/TextEngine.h"

#include "Platform/Base/Log.h"
#include "Platform/ViewKit/FontConfigurationPreload.h"
#include "Platform/ViewKit/Internal/InstalledFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace vorbel {
namespace {

const Logger& log() {
  static const Logger logger("viewkit");
  return logger;
}

// The kit's font files, under the fonts folder (/usr/share/fonts/ unless tests say otherwise).
constexpr const char* kFontFolder = "/usr/share/fonts/";
constexpr const char* kInterDir = "opentype/inter/";
constexpr const char* kMonoDir = "truetype/jetbrains-mono/";
constexpr const char* kSymbolFont = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr std::size_t kShapeCacheLimit = 4096;
constexpr std::size_t kInstalledCacheLimit = 4096;
constexpr const char* kFallbackFonts[] = {
    "truetype/dejavu/DejaVuSans.ttf",          // Latin extensions, Greek, Arabic, Hebrew, arrows
    "truetype/wqy/wqy-microhei.ttc",           // Chinese, Japanese, Korean
    "truetype/ancient-scripts/Symbola_hint.ttf", // emoji and symbols (monochrome)
};
constexpr const char* kFallbackBold = "truetype/dejavu/DejaVuSans-Bold.ttf";
// What draws text set in Inter or JetBrains Mono when their files cannot be read.
constexpr const char* kStandInMono = "truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kStandInMonoBold = "truetype/dejavu/DejaVuSansMono-Bold.ttf";
constexpr const char* kLastResort[] = {"opentype/inter/Inter-Regular.otf", kFallbackFonts[0], kFallbackFonts[1],
                                       kFallbackFonts[2]};

const char* weightName(FontWeight w, bool mono) {
  switch (w) {
    case FontWeight::ultraLight: return "Thin";
    case FontWeight::thin: return "ExtraLight";
    case FontWeight::light: return "Light";
    case FontWeight::regular: return "Regular";
    case FontWeight::medium: return "Medium";
    case FontWeight::semibold: return "SemiBold";
    case FontWeight::bold: return "Bold";
    case FontWeight::heavy: return "ExtraBold";
    case FontWeight::black: return mono ? "ExtraBold" : "Black";
  }
  return "Regular";
}

std::string facePath(const Font& font) {
  bool mono = font.design == FontDesign::monospaced;
  std::string weight = weightName(font.weight, mono);
  if (mono) return std::string(kMonoDir) + "JetBrainsMono-" + weight + ".ttf";
  // One cut at every size: the packaged display cut's tabular digits are not of equal width.
  return std::string(kInterDir) + "Inter-" + weight + ".otf";
}

// Least-width layouts by everything layoutText reads: the spans (texts and styles), the options
// and the proposal (its height only where it limits the lines). Bounded: forgotten all at once when full, as it fills again from what shows.
class LeastWidthLayouts {
 public:
  static constexpr size_t kCapacity = 256;
  struct Key {
    std::vector<TextSpan> spans;
    TextOptions options;
    ProposedSize proposal;
    bool operator==(const Key&) const = default;
  };
  std::shared_ptr<const TextLayout> find(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = layouts_.find(key);
    return it == layouts_.end() ? nullptr : it->second;
  }
  void keep(Key key, std::shared_ptr<const TextLayout> layout) {
    std::lock_guard lock(mutex_);
    if (layouts_.size() >= kCapacity) layouts_.clear();
    layouts_.emplace(std::move(key), std::move(layout));
  }
  void clear() {
    std::lock_guard lock(mutex_);
    layouts_.clear();
  }

 private:
  // Equal keys hash alike; the hash reads only what mostly tells texts apart.
  struct Hash {
    size_t operator()(const Key& key) const {
      size_t h = std::hash<double>{}(key.proposal.height.value_or(-1));
      for (const TextSpan& span : key.spans)
        h = h * 31 + std::hash<std::string>{}(span.text) + std::hash<double>{}(span.style.font.size);
      return h;
    }
  };
  std::mutex mutex_;
  std::unordered_map<Key, std::shared_ptr<const TextLayout>, Hash> layouts_;
};

LeastWidthLayouts& leastWidthLayouts() {
  static LeastWidthLayouts& kept = *new LeastWidthLayouts;  // used until the process ends, as faces are
  return kept;
}

}  // namespace

struct FontFace::Caches {
  std::mutex mutex;
  // The font file mapped, not read: its pages are the system's file cache, shared with other
  // programs and only those HarfBuzz and FreeType read are resident (a CJK fallback face is a
  // few megabytes, of which a text needs a few glyphs). Read into memory where it cannot be mapped.
  QFile file;
  QByteArray data;
  std::map<double, QRawFont> raw;
  std::unordered_map<QString, std::shared_ptr<const std::vector<Glyph>>> shaped[2][2];  // [tnum][right to left]
};

FontFace::FontFace(std::string path) : path_(std::move(path)), caches_(std::make_unique<Caches>()) {
  QFile& file = caches_->file;
  file.setFileName(QString::fromStdString(path_));
  if (!file.open(QIODevice::ReadOnly)) {
    log().error("cannot read font file {}", path_);
    return;
  }
  // Mapped for as long as the face lives, which is as long as the process (see faceAt).
  if (uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr)
    caches_->data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file.size()));
  else
    caches_->data = file.readAll();
  blob_ = hb_blob_create(caches_->data.constData(), unsigned(caches_->data.size()), HB_MEMORY_MODE_READONLY,
                         nullptr, nullptr);
  face_ = hb_face_create(blob_, 0);
  if (hb_face_get_glyph_count(face_) == 0) {
    log().error("font file {} holds no font", path_);
    return;
  }
  upem_ = std::max(1u, hb_face_get_upem(face_));
  font_ = makeFont(face_, upem_);
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font_, &extents);
  ascender_ = extents.ascender;
  descender_ = extents.descender;
  lineGap_ = extents.line_gap;
}

hb_font_t* FontFace::makeFont(hb_face_t* face, double upem) {
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, int(upem), int(upem));
  return font;
}

FontFace::~FontFace() {
  if (font_) hb_font_destroy(font_);
  if (face_) hb_face_destroy(face_);
  if (blob_) hb_blob_destroy(blob_);
}

std::uint32_t FontFace::glyphFor(char32_t codepoint) const {
  hb_codepoint_t glyph = 0;
  if (!font_ || !hb_font_get_nominal_glyph(font_, codepoint, &glyph)) return 0;
  return glyph;
}

namespace {
// Counted for tests, from any thread.
constinit std::atomic<std::uint64_t> fontFilesReadCount{0};
}  // namespace

std::uint64_t FontFace::fontFilesRead() { return fontFilesReadCount.load(std::memory_order_relaxed); }

QRawFont FontFace::rawFont(double pixelSize) const {
  std::lock_guard lock(caches_->mutex);
  auto it = caches_->raw.find(pixelSize);
  if (it != caches_->raw.end()) return it->second;
  // Each new size asks the fonts' configuration how to render: one being loaded beside is
  // waited for, not loaded a second time here.
  FontConfigurationPreload::waitForLoadUnderWay();
  // Another size of the font already read shares its parsed face: reading the file again costs
  // as much as drawing a figure, and a figure shrunk to fit its width meets a new size with
  // nearly every value.
  QRawFont raw = caches_->raw.empty() ? QRawFont() : caches_->raw.begin()->second;
  if (raw.isValid()) raw.setPixelSize(pixelSize);
  if (!raw.isValid()) {
    fontFilesReadCount.fetch_add(1, std::memory_order_relaxed);
    raw = QRawFont(caches_->data, pixelSize, QFont::PreferNoHinting);
  }
  caches_->raw.emplace(pixelSize, raw);
  return raw;
}

std::shared_ptr<const std::vector<FontFace::Glyph>> FontFace::shape(const QString& text, bool tabularDigits,
                                                                     bool rightToLeft) const {
  auto& cache = caches_->shaped[tabularDigits ? 1 : 0][rightToLeft ? 1 : 0];
  {
    std::lock_guard lock(caches_->mutex);
    auto it = cache.find(text);
    if (it != cache.end()) return it->second;
  }
  auto glyphs = std::make_shared<std::vector<Glyph>>();
  if (font_ && !text.isEmpty()) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), 0,
                        int(text.size()));
    // The direction comes from the bidirectional levels, not the script: Arabic-Indic digits
    // are of the Arabic script yet read left to right.
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[1];
    unsigned featureCount = 0;
    if (tabularDigits) hb_feature_from_string("tnum", -1, &features[featureCount++]);
    hb_shape(font_, buffer, features, featureCount);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    glyphs->reserve(count);
    for (unsigned i = 0; i < count; ++i)
      glyphs->push_back({info[i].codepoint, info[i].cluster, double(pos[i].x_advance), double(pos[i].x_offset),
                         double(pos[i].y_offset)});
    hb_buffer_destroy(buffer);
  }
  std::lock_guard lock(caches_->mutex);
  if (cache.size() >= kShapeCacheLimit) cache.clear();
  cache.emplace(text, glyphs);
  return glyphs;
}

namespace {
// Faces live until the process ends and are never destroyed: their cached QRawFonts must not be
// torn down after Qt's own per-thread font storage is gone at exit.
struct Faces {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<FontFace>> byPath;
};
Faces& faces() {
  static auto& f = *new Faces;
  return f;
}

const FontFace& faceAt(const std::string& path) {
  Faces& all = faces();
  std::lock_guard lock(all.mutex);
  auto& face = all.byPath[path];
  if (!face) face = std::make_unique<FontFace>(path);
  return *face;
}

bool isBold(const Font& font) { return font.weight >= FontWeight::semibold; }

// Which face draws what, from the current sources. Never destroyed, as the faces.
struct FaceChoices {
  std::mutex mutex;
  FontSources sources = defaultFontSources();
  std::map<std::string, const FontFace*> forFile;  // the face drawing text set in each font file
  // Per fonts folder: the regular and the bold chain. Kept, as callers hold references to them.
  std::map<std::string, std::array<std::vector<const FontFace*>, 2>> fallbacks;
  std::map<std::pair<char32_t, FontWeight>, const FontFace*> installed;  // null: no installed face has it
};
FaceChoices& choices() {
  static auto& c = *new FaceChoices;
  return c;
}

const FontFace& standingIn(const std::string& own, const FontFace& face) {
  if (face.path() != own) log().warning("drawing text set in {} with {}", own, face.path());
  return face;
}

// The first readable face of `own`, its stand-in and the last resorts, else an installed face
// with Latin letters at `weight`; `own` itself when nothing can be read.
const FontFace& readableFace(const FontSources& sources, const std::string& own, const char* standIn,
                             FontWeight weight) {
  std::vector<std::string> listed{own, sources.folder + standIn};
  for (const char* path : kLastResort) listed.push_back(sources.folder + path);
  for (const std::string& path : listed)
    if (faceAt(path).isValid()) return standingIn(own, faceAt(path));
  if (sources.installedFileWith) {
    std::optional<std::string> installed = sources.installedFileWith(U'A', weight);
    if (installed && faceAt(*installed).isValid()) return standingIn(own, faceAt(*installed));
  }
  log().error("no font file can be read: text set in {} cannot be drawn", own);
  return faceAt(own);
}

}  // namespace

FontSources defaultFontSources() { return {kFontFolder, installedFontFileWith}; }

void setFontSources(FontSources sources) {
  FaceChoices& c = choices();
  std::lock_guard lock(c.mutex);
  c.sources = std::move(sources);
  c.forFile.clear();
  c.installed.clear();
  leastWidthLayouts().clear();  // laid out in the faces chosen before
}

const FontFace& fontFace(const Font& font) {
  FaceChoices& c = choices();
  std::lock_guard lock(c.mutex);
  std::string own = c.sources.folder + facePath(font);
  auto [chosen, fresh] = c.forFile.try_emplace(own, nullptr);
  if (fresh) {
    bool mono = font.design == FontDesign::monospaced;
    const char* standIn = mono ? (isBold(font) ? kStandInMonoBold : kStandInMono)
                               : (isBold(font) ? kFallbackBold : kFallbackFonts[0]);
    chosen->second = &readableFace(c.sources, own, standIn, font.weight);
  }
  return *chosen->second;
}

const std::vector<const FontFace*>& fallbackFaces(const Font& font) {
  FaceChoices& c = choices();
  std::lock_guard lock(c.mutex);
  auto [chains, fresh] = c.fallbacks.try_emplace(c.sources.folder);
  if (fresh) {
    for (bool bold : {false, true}) {
      for (const char* path : kFallbackFonts) {
        const FontFace& f = faceAt(c.sources.folder + (bold && path == kFallbackFonts[0] ? kFallbackBold : path));
        if (f.isValid()) chains->second[bold].push_back(&f);
      }
    }
  }
  return chains->second[isBold(font)];
}

const FontFace* installedFaceFor(char32_t c, FontWeight weight) {
  FaceChoices& choice = choices();
  std::lock_guard lock(choice.mutex);
  if (auto known = choice.installed.find({c, weight}); known != choice.installed.end()) return known->second;
  if (choice.installed.size() >= kInstalledCacheLimit) choice.installed.clear();
  const FontFace*& face = choice.installed[{c, weight}];
  if (choice.sources.installedFileWith) {
    if (std::optional<std::string> file = choice.sources.installedFileWith(c, weight)) {
      const FontFace& installed = faceAt(*file);
      if (installed.glyphFor(c)) face = &installed;
    }
  }
  return face;
}

namespace {
// The first face that has `c`: the font's own, a fallback, else an installed one at `weight`. The
// font's own when none has it, to draw its missing-glyph box.
const FontFace& faceWith(char32_t c, const FontFace& primary, const std::vector<const FontFace*>& fallbacks,
                         FontWeight weight) {
  if (primary.glyphFor(c)) return primary;
  for (const FontFace* f : fallbacks)
    if (f->glyphFor(c)) return *f;
  const FontFace* installed = installedFaceFor(c, weight);
  return installed ? *installed : primary;
}
}  // namespace

const FontFace& symbolFace() {
  static const FontFace& face = *new FontFace(kSymbolFont);  // never destroyed, as above
  return face;
}

namespace {
void forEveryFace(const std::function<void(const FontFace&)>& action) {
  Faces& all = faces();
  std::lock_guard lock(all.mutex);
  for (auto& [path, face] : all.byPath) action(*face);
  action(symbolFace());
}
}  // namespace

void releaseTextCaches() {
  forEveryFace([](const FontFace& face) { face.releaseCaches(); });
  leastWidthLayouts().clear();
}

void releaseShapingTables() {
  forEveryFace([](const FontFace& face) { face.releaseShapingTables(); });
}

void FontFace::releaseCaches() const {
  std::lock_guard lock(caches_->mutex);
  caches_->raw.clear();
  for (auto& byDirection : caches_->shaped)
    for (auto& cache : byDirection) cache = {};
}

void FontFace::releaseShapingTables() const {
  if (!font_) return;
  // What HarfBuzz learnt of the face while shaping (its lookup tables and shaping plans) goes
  // with the face; a new one over the same file learns again what is shaped next.
  hb_font_destroy(font_);
  hb_face_destroy(face_);
  face_ = hb_face_create(blob_, 0);
  font_ = makeFont(face_, upem_);
}

void registerFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    FontConfigurationPreload::waitForLoadUnderWay();  // Qt's font list reads that configuration
    for (const char* w : {"Thin", "ExtraLight", "Light", "Regular", "Medium", "SemiBold", "Bold", "ExtraBold", "Black"}) {
      QFontDatabase::addApplicationFont(QString(kFontFolder) + kInterDir + "Inter-" + w + ".otf");
      if (std::string(w) != "Black")
        QFontDatabase::addApplicationFont(QString(kFontFolder) + kMonoDir + "JetBrainsMono-" + w + ".ttf");
    }
    QFontDatabase::addApplicationFont(kSymbolFont);
  });
}

namespace {

// A stretch of text shaped with one face in one direction; clusters are relative to `offset`.
struct Run {
  const FontFace* face;
  std::shared_ptr<const std::vector<FontFace::Glyph>> glyphs;
  qsizetype offset;
  std::uint16_t span = 0;
  UBiDiLevel level = 0;  // bidirectional embedding level: odd is right to left
};

// Characters that go with whatever face their neighbours use.
bool followsNeighbours(char32_t c) {
  QChar::Category cat = QChar::category(c);
  return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || cat == QChar::Mark_SpacingCombining ||
         cat == QChar::Other_Format || QChar::isSpace(c) || (c >= 0xFE00 && c <= 0xFE0F);
}

// Splits `s` into runs by the first face, the font's own first, that has each character.
std::vector<Run> shapeRuns(const FontFace& primary, const std::vector<const FontFace*>& fallbacks, FontWeight weight,
                           const QString& s, bool tnum, bool rightToLeft) {
  std::vector<const FontFace*> faceOf;  // per UTF-16 unit
  faceOf.reserve(size_t(s.size()));
  bool allPrimary = true;
  const FontFace* current = &primary;
  for (qsizetype i = 0; i < s.size();) {
    char32_t c = s.at(i).unicode();
    qsizetype units = 1;
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
      units = 2;
    }
    const FontFace* face = current;
    if (!followsNeighbours(c)) {
      face = &faceWith(c, primary, fallbacks, weight);
    }
    allPrimary = allPrimary && face == &primary;
    current = face;
    for (qsizetype k = 0; k < units; ++k) faceOf.push_back(face);
    i += units;
  }
  if (allPrimary) return {{&primary, primary.shape(s, tnum, rightToLeft), 0}};
  std::vector<Run> runs;
  for (qsizetype start = 0; start < s.size();) {
    qsizetype end = start;
    while (end < s.size() && faceOf[size_t(end)] == faceOf[size_t(start)]) ++end;
    const FontFace* face = faceOf[size_t(start)];
    runs.push_back({face, face->shape(s.mid(start, end - start), tnum, rightToLeft), start});
    start = end;
  }
  return runs;
}

// Text with the span each UTF-16 unit belongs to. `lead` is the span an empty piece stands in
// (a blank line is as tall as the span it lies in). `rightToLeft` is the direction of the
// paragraph it comes from, which each of its lines keeps.
struct Styled {
  QString text;
  std::vector<std::uint16_t> spanOf;
  std::uint16_t lead = 0;
  bool rightToLeft = false;

  qsizetype size() const { return text.size(); }
  bool isEmpty() const { return text.isEmpty(); }
  std::uint16_t spanAt(qsizetype i) const { return spanOf.empty() ? lead : spanOf[size_t(std::clamp<qsizetype>(i, 0, size() - 1))]; }
  Styled mid(qsizetype start, qsizetype n = -1) const {
    start = std::clamp<qsizetype>(start, 0, size());
    qsizetype end = n < 0 ? size() : std::min(size(), start + n);
    Styled out{text.mid(start, end - start), {spanOf.begin() + start, spanOf.begin() + end}, isEmpty() ? lead : spanAt(start),
               rightToLeft};
    return out;
  }
  Styled left(qsizetype n) const { return mid(0, n); }
  Styled operator+(const Styled& o) const {
    Styled out{text + o.text, spanOf, isEmpty() ? o.lead : lead, isEmpty() ? o.rightToLeft : rightToLeft};
    out.spanOf.insert(out.spanOf.end(), o.spanOf.begin(), o.spanOf.end());
    return out;
  }
  static Styled of(const QString& s, std::uint16_t span) { return {s, std::vector<std::uint16_t>(size_t(s.size()), span), span}; }
};

const UChar* utf16Of(const QString& s) { return reinterpret_cast<const UChar*>(s.utf16()); }

// A paragraph reads right to left when its first strong character does.
bool startsRightToLeft(const QString& s) { return ubidi_getBaseDirection(utf16Of(s), int32_t(s.size())) == UBIDI_RTL; }

// The bidirectional embedding level of every UTF-16 unit of a line of a paragraph in the given
// direction (odd is right to left). Text below Hebrew, the first right-to-left script, is all
// left to right without asking ICU; so is text ICU cannot order.
std::vector<UBiDiLevel> bidiLevels(const QString& s, bool rightToLeft) {
  std::vector<UBiDiLevel> levels(size_t(s.size()), 0);
  bool mayTurn = rightToLeft || std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x0590; });
  if (!mayTurn || s.isEmpty()) return levels;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(int32_t(s.size()), 0, &status), &ubidi_close);
  ubidi_setPara(bidi.get(), utf16Of(s), int32_t(s.size()), rightToLeft ? 1 : 0, nullptr, &status);
  const UBiDiLevel* resolved = ubidi_getLevels(bidi.get(), &status);
  if (U_SUCCESS(status) && resolved) levels.assign(resolved, resolved + s.size());
  return levels;
}

// Runs in the order they show, left to right: each stretch at a level or above reversed, from the
// highest level down (the bidirectional algorithm's rule L2, over runs instead of characters).
std::vector<Run> inVisualOrder(std::vector<Run> runs) {
  std::vector<UBiDiLevel> levels;
  for (const Run& r : runs) levels.push_back(r.level);
  if (std::all_of(levels.begin(), levels.end(), [](UBiDiLevel l) { return l == 0; })) return runs;
  std::vector<int32_t> logicalAt(runs.size());
  ubidi_reorderVisual(levels.data(), int32_t(levels.size()), logicalAt.data());
  std::vector<Run> visual;
  visual.reserve(runs.size());
  for (int32_t i : logicalAt) visual.push_back(std::move(runs[size_t(i)]));
  return visual;
}

// The fonts of the spans at one size factor, measuring text in points.
struct SpanFont {
  const FontFace* face;
  const std::vector<const FontFace*>* fallbacks;
  FontWeight weight;  // asked of installed faces for characters neither has
  double size;
  double tracking;
  bool tnum;
};

std::vector<qsizetype> boundaries(const QString& s, QTextBoundaryFinder::BoundaryType type);

// What a layout found of the texts it measured that holds at any size: their runs (glyphs in font
// units) and their break opportunities. A search for the scale at which a text fits measures the
// same texts at a dozen and more sizes.
struct SizeFreeFindings {
  std::map<std::tuple<QString, std::vector<std::uint16_t>, bool>, std::vector<Run>> runs;
  std::map<std::pair<QString, int>, std::vector<qsizetype>> boundaries;
};

struct Measurer {
  std::vector<SpanFont> fonts;  // per span
  std::shared_ptr<SizeFreeFindings> found;  // shared by the measurers of one layout at its sizes

  // Runs of one face, one span and one direction, in text order.
  std::vector<Run> runs(const Styled& s) const {
    if (!found) return runsFound(s);
    auto [at, fresh] = found->runs.try_emplace({s.text, s.spanOf, s.rightToLeft});
    if (fresh) at->second = runsFound(s);
    return at->second;
  }
  std::vector<qsizetype> breaks(const QString& s, QTextBoundaryFinder::BoundaryType type) const {
    if (!found) return boundaries(s, type);
    auto [at, fresh] = found->boundaries.try_emplace({s, int(type)});
    if (fresh) at->second = boundaries(s, type);
    return at->second;
  }

 private:
  std::vector<Run> runsFound(const Styled& s) const {
    std::vector<UBiDiLevel> levels = bidiLevels(s.text, s.rightToLeft);
    std::vector<Run> out;
    for (qsizetype start = 0; start < s.size();) {
      std::uint16_t span = s.spanOf[size_t(start)];
      UBiDiLevel level = levels[size_t(start)];
      qsizetype end = start;
      while (end < s.size() && s.spanOf[size_t(end)] == span && levels[size_t(end)] == level) ++end;
      const SpanFont& f = fonts[span];
      bool whole = start == 0 && end == s.size();
      QString piece = whole ? s.text : s.text.mid(start, end - start);
      for (Run r : shapeRuns(*f.face, *f.fallbacks, f.weight, piece, f.tnum, level % 2 == 1)) {
        r.offset += start;
        r.span = span;
        r.level = level;
        out.push_back(std::move(r));
      }
      start = end;
    }
    return out;
  }

 public:
  double advance(const Run& r, const FontFace::Glyph& g) const {
    const SpanFont& f = fonts[r.span];
    return g.advance * f.size / r.face->unitsPerEm() + f.tracking;
  }
  double width(const std::vector<Run>& rs) const {
    double w = 0;
    for (const Run& r : rs)
      for (const auto& g : *r.glyphs) w += advance(r, g);
    return w;
  }
  double width(const Styled& s) const { return width(runs(s)); }
  // Width of s[0, i) for every i, from one shaping (kerning across a cut is approximate).
  std::vector<double> prefixWidths(const Styled& s) const {
    std::vector<double> perUnit(s.size() + 1, 0.0);
    for (const Run& r : runs(s)) {
      for (const auto& g : *r.glyphs) {
        size_t at = size_t(r.offset) + g.cluster;
        if (at < perUnit.size()) perUnit[at] += advance(r, g);
      }
    }
    std::vector<double> prefix(s.size() + 1, 0.0);
    for (qsizetype i = 0; i < s.size(); ++i) prefix[i + 1] = prefix[i] + perUnit[i];
    return prefix;
  }
  // Baseline below the top, and the rest of the line below it, of a span's font.
  double ascentOf(std::uint16_t span) const {
    const SpanFont& f = fonts[span];
    return f.face->ascender() * f.size / f.face->unitsPerEm();
  }
  double belowOf(std::uint16_t span) const {
    const SpanFont& f = fonts[span];
    return (f.face->lineGap() - f.face->descender()) * f.size / f.face->unitsPerEm();
  }
  double lineHeightOf(std::uint16_t span) const { return ascentOf(span) + belowOf(span); }
  double tallestLine() const {
    double h = 0;
    for (size_t i = 0; i < fonts.size(); ++i) h = std::max(h, lineHeightOf(std::uint16_t(i)));
    return h;
  }
  // The line of `s`, from its runs.
  TextLine line(const Styled& s, std::vector<Run> rs) const {
    TextLine line;
    line.text = s.text.toStdString();
    double pen = 0;
    for (const Run& r : inVisualOrder(std::move(rs))) {
      double scale = fonts[r.span].size / r.face->unitsPerEm();
      for (const auto& g : *r.glyphs) {
        line.glyphs.push_back(g.id);
        line.clusters.push_back(std::uint32_t(r.offset) + g.cluster);
        line.faces.push_back(r.face);
        line.spans.push_back(r.span);
        line.x.push_back(pen + g.xOffset * scale);
        line.y.push_back(-g.yOffset * scale);
        pen += advance(r, g);
      }
    }
    line.width = pen;
    double below = 0;
    auto take = [&](std::uint16_t span) {
      line.ascent = std::max(line.ascent, ascentOf(span));
      below = std::max(below, belowOf(span));
    };
    if (s.isEmpty()) take(s.lead);
    for (std::uint16_t span : s.spanOf) take(span);
    line.height = line.ascent + below;
    return line;
  }
};

std::vector<qsizetype> boundaries(const QString& s, QTextBoundaryFinder::BoundaryType type) {
  std::vector<qsizetype> out;
  QTextBoundaryFinder finder(type, s);
  for (qsizetype p = finder.toNextBoundary(); p != -1; p = finder.toNextBoundary()) out.push_back(p);
  return out;
}

Styled trimmedEnd(const Styled& s) {
  qsizetype end = s.size();
  while (end > 0 && s.text.at(end - 1).isSpace()) --end;
  return s.left(end);
}
Styled trimmedStart(const Styled& s) {
  qsizetype start = 0;
  while (start < s.size() && s.text.at(start).isSpace()) ++start;
  return s.mid(start);
}

const QString kEllipsis = QString(QChar(0x2026));
// An ellipsis in the style and paragraph direction of the text it stands next to.
Styled ellipsisBeside(const Styled& s, qsizetype at) {
  Styled ellipsis = Styled::of(kEllipsis, s.spanAt(at));
  ellipsis.rightToLeft = s.rightToLeft;
  return ellipsis;
}

// The longest form of `s` with an ellipsis that fits `width`, cut as `mode` says.
Styled truncate(const Styled& s, double width, TruncationMode mode, const Measurer& m) {
  std::vector<qsizetype> cuts = m.breaks(s.text, QTextBoundaryFinder::Grapheme);
  cuts.insert(cuts.begin(), 0);
  int graphemes = int(cuts.size()) - 1;
  auto candidate = [&](int keep) {
    switch (mode) {
      case TruncationMode::tail: return trimmedEnd(s.left(cuts[keep])) + ellipsisBeside(s, cuts[keep] - 1);
      case TruncationMode::head: {
        qsizetype from = cuts[graphemes - keep];
        return ellipsisBeside(s, from) + trimmedStart(s.mid(from));
      }
      case TruncationMode::middle: {
        int front = (keep + 1) / 2, back = keep / 2;
        return trimmedEnd(s.left(cuts[front])) + ellipsisBeside(s, cuts[front] - 1) +
               trimmedStart(s.mid(cuts[graphemes - back]));
      }
    }
    return ellipsisBeside(s, 0);
  };
  int lo = 0, hi = graphemes;  // the answer keeps `lo` graphemes; lo = 0 may still not fit
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (m.width(candidate(mid)) <= width + 1e-9)
      lo = mid;
    else
      hi = mid - 1;
  }
  Styled shortest = candidate(lo);
  if (lo == 0 && m.width(shortest) > width + 1e-9) return Styled{{}, {}, s.lead};
  return shortest;
}

struct Attempt {
  std::vector<Styled> lines;
  bool fits = true;
  bool truncated = false;
  bool wholeParagraphs = true;  // each went on one line as it fitted whole
};

// `width` is infinite when lines are not wrapped.
Attempt breakLines(const std::vector<Styled>& paragraphs, double width, std::optional<int> maxLines,
                   TruncationMode mode, const Measurer& m) {
  Attempt a;
  int limit = maxLines.value_or(std::numeric_limits<int>::max());
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    const Styled& text = paragraphs[p];
    bool lastParagraph = p + 1 == paragraphs.size();
    std::vector<double> prefix = m.prefixWidths(text);
    std::vector<qsizetype> breaks = m.breaks(text.text, QTextBoundaryFinder::Line);
    std::vector<qsizetype> graphemes = m.breaks(text.text, QTextBoundaryFinder::Grapheme);
    qsizetype start = 0;
    do {
      bool lastAllowed = int(a.lines.size()) + 1 == limit;
      Styled rest = text.mid(start);
      bool wraps = std::isfinite(width);
      bool restFits = !wraps || m.width(trimmedEnd(rest)) <= width + 1e-9;
      if (lastAllowed && !(restFits && lastParagraph)) {
        // The last line allowed takes everything left, cut to fit with an ellipsis.
        a.truncated = true;
        a.fits = false;
        Styled kept = trimmedEnd(rest);
        a.lines.push_back(wraps ? truncate(rest, width, mode, m) : kept + ellipsisBeside(kept, kept.size() - 1));
        return a;
      }
      if (restFits) {
        a.lines.push_back(wraps ? trimmedEnd(rest) : rest);
        break;
      }
      a.wholeParagraphs = false;
      // Farthest break opportunity whose line (without trailing spaces) fits.
      qsizetype end = -1;
      for (qsizetype b : breaks) {
        if (b <= start) continue;
        qsizetype visible = b;
        while (visible > start && text.text.at(visible - 1).isSpace()) --visible;
        if (prefix[visible] - prefix[start] <= width + 1e-9)
          end = b;
        else
          break;
      }
      if (end < 0) {
        // A word longer than the line: break it between characters.
        a.fits = false;
        end = start;
        for (qsizetype g : graphemes) {
          if (g <= start) continue;
          if (end == start || prefix[g] - prefix[start] <= width + 1e-9)
            end = g;
          else
            break;
        }
      }
      a.lines.push_back(trimmedEnd(text.mid(start, end - start)));
      start = end;
    } while (start < text.size());
  }
  return a;
}

// The spans as one text split into paragraphs at line breaks.
std::vector<Styled> paragraphsOf(const std::vector<TextSpan>& spans) {
  Styled all;
  for (size_t i = 0; i < spans.size(); ++i) all = all + Styled::of(QString::fromStdString(spans[i].text), std::uint16_t(i));
  std::vector<Styled> out;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all.text.at(i) != QChar('\n')) continue;
    Styled p = all.mid(start, i - start);
    if (p.isEmpty()) p.lead = all.spanAt(i);  // a blank line takes the line break's span
    p.rightToLeft = startsRightToLeft(p.text);
    out.push_back(std::move(p));
    start = i + 1;
  }
  return out;
}

// The width lines wrap at: infinite when they do not.
double wrapWidth(ProposedSize proposal) {
  return proposal.width && std::isfinite(*proposal.width) ? std::max(0.0, *proposal.width) : kInfinity;
}

// The lines allowed by the options and by how many lines of `lineHeight` the proposal's height holds.
std::optional<int> linesAllowed(const TextOptions& options, ProposedSize proposal, double lineHeight) {
  std::optional<int> maxLines = options.lineLimit;
  if (proposal.height && std::isfinite(*proposal.height)) {
    int byHeight = std::max(1, int(std::floor((*proposal.height + 1e-9) / lineHeight)));
    maxLines = std::min(maxLines.value_or(byHeight), byHeight);
  }
  return maxLines;
}

// The proposed height as linesAllowed reads it: none where it limits nothing (not finite, or the
// options allow at most one line, which every height holds).
std::optional<double> limitingHeight(const TextOptions& options, ProposedSize proposal) {
  if (!proposal.height || !std::isfinite(*proposal.height)) return std::nullopt;
  if (options.lineLimit && *options.lineLimit <= 1) return std::nullopt;
  return proposal.height;
}

bool endsInSpace(const Styled& s) { return !s.isEmpty() && s.text.back().isSpace(); }

// Counted for tests, from any thread.
constinit std::atomic<std::uint64_t> textsLaidOutCount{0};

}  // namespace

std::uint64_t textsLaidOut() { return textsLaidOutCount.load(std::memory_order_relaxed); }

bool layoutServes(const TextLayout& layout, const TextOptions& options, ProposedSize proposal) {
  if (!layout.wholeParagraphs) return false;
  const TextLayout::WholeParagraphs& whole = *layout.wholeParagraphs;
  const double width = wrapWidth(proposal);
  const bool unwrapped = !std::isfinite(width);
  // Wrapped lines leave trailing spaces out, unwrapped ones keep them.
  if (unwrapped != whole.unwrapped && whole.trailingSpaces) return false;
  // As line breaking decides whether a paragraph fits whole.
  if (!unwrapped && !(whole.fitFrom <= width + 1e-9)) return false;
  // The last line allowed would take the paragraphs left, cut.
  const int limit = linesAllowed(options, proposal, layout.lineHeight).value_or(std::numeric_limits<int>::max());
  return limit < 1 || limit >= whole.count;
}

std::shared_ptr<const TextLayout> sharedLayout(const std::vector<TextSpan>& spans, const TextOptions& options,
                                               ProposedSize proposal) {
  if (proposal.width != 0.0) return std::make_shared<const TextLayout>(layoutText(spans, options, proposal));
  // Proposals whose heights limit the lines alike lay out the same.
  LeastWidthLayouts::Key key{spans, options, {proposal.width, limitingHeight(options, proposal)}};
  LeastWidthLayouts& kept = leastWidthLayouts();
  if (std::shared_ptr<const TextLayout> layout = kept.find(key)) return layout;
  auto layout = std::make_shared<const TextLayout>(layoutText(spans, options, proposal));
  kept.keep(std::move(key), layout);
  return layout;
}

TextLayout layoutText(const std::string& text, const TextStyle& style, const TextOptions& options,
                      ProposedSize proposal) {
  return layoutText(std::vector<TextSpan>{{text, style}}, options, proposal);
}

TextLayout layoutText(const std::vector<TextSpan>& spans, const TextOptions& options, ProposedSize proposal) {
  TextLayout layout;
  if (spans.empty()) return layout;
  textsLaidOutCount.fetch_add(1, std::memory_order_relaxed);
  std::vector<Styled> paragraphs = paragraphsOf(spans);
  const double width = wrapWidth(proposal);

  const auto found = std::make_shared<SizeFreeFindings>();
  // A span's faces are the same at every size: found once for all the sizes a search tries.
  std::vector<std::pair<const FontFace*, const std::vector<const FontFace*>*>> faces;
  faces.reserve(spans.size());
  for (const TextSpan& span : spans) faces.emplace_back(&fontFace(span.style.font), &fallbackFaces(span.style.font));
  auto measurerAt = [&](double factor) {
    Measurer m;
    m.found = found;
    m.fonts.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const Font& font = spans[i].style.font;
      m.fonts.push_back({faces[i].first, faces[i].second, font.weight, font.size * factor, spans[i].style.tracking,
                         font.monospacedDigits});
    }
    return m;
  };
  auto attemptAt = [&](double factor) {
    Measurer m = measurerAt(factor);
    return breakLines(paragraphs, width, linesAllowed(options, proposal, m.tallestLine()), options.truncation, m);
  };
  // One paragraph held to one line fits at a size exactly when its whole width does, and then
  // breakLines gives the same at every size that fits (the whole paragraph, uncut): a search
  // measures that width alone.
  const bool oneLine = paragraphs.size() == 1 && options.lineLimit == 1;
  auto lineFitsAt = [&](double factor) {
    return !std::isfinite(width) || measurerAt(factor).width(trimmedEnd(paragraphs.front())) <= width + 1e-9;
  };

  double factor = 1;
  Attempt attempt = attemptAt(factor);
  double minScale = std::clamp(options.minimumScaleFactor, 0.0, 1.0);
  if (!attempt.fits && minScale < 1) {
    // The largest size down to the minimum at which everything fits, else the minimum.
    double lo = minScale, hi = 1;
    Attempt atLo = attemptAt(lo);
    if (atLo.fits) {
      for (int i = 0; i < 16; ++i) {
        double mid = (lo + hi) / 2;
        if (oneLine) {
          (lineFitsAt(mid) ? lo : hi) = mid;
          continue;
        }
        Attempt a = attemptAt(mid);
        if (a.fits) {
          lo = mid;
          atLo = std::move(a);
        } else {
          hi = mid;
        }
      }
    }
    factor = lo;
    attempt = std::move(atLo);
  }

  Measurer m = measurerAt(factor);
  layout.face = m.fonts[0].face;
  layout.pointSize = m.fonts[0].size;
  for (const SpanFont& f : m.fonts) layout.spanSizes.push_back(f.size);
  layout.ascent = m.ascentOf(0);
  layout.lineHeight = m.tallestLine();
  layout.truncated = attempt.truncated;
  const bool whole = factor == 1 && attempt.wholeParagraphs && !attempt.truncated;
  if (whole) {
    layout.wholeParagraphs = TextLayout::WholeParagraphs{0, int(paragraphs.size()), !std::isfinite(width),
                                                         std::any_of(paragraphs.begin(), paragraphs.end(), endsInSpace)};
  }
  bool empty = paragraphs.size() == 1 && paragraphs[0].isEmpty();
  if (empty) return layout;  // an empty string takes no space
  double maxWidth = 0, top = 0;
  for (const Styled& s : attempt.lines) {
    std::vector<Run> runs = m.runs(s);
    // Each line is a whole paragraph: its width as line breaking measures it (the runs in
    // logical order). Lines that keep trailing spaces answer no width (see layoutServes).
    if (whole) layout.wholeParagraphs->fitFrom = std::max(layout.wholeParagraphs->fitFrom, m.width(runs));
    TextLine line = m.line(s, std::move(runs));
    line.top = top;
    top += line.height;
    maxWidth = std::max(maxWidth, line.width);
    layout.lines.push_back(std::move(line));
  }
  layout.ascent = layout.lines.front().ascent;
  layout.size = {maxWidth, top};
  return layout;
}

std::optional<Rect> textInk(const TextLayout& layout) {
  QRectF ink;
  for (const TextLine& line : layout.lines) {
    for (size_t i = 0; i < line.glyphs.size(); ++i) {
      const QRawFont raw = line.faces[i]->rawFont(layout.spanSizes[line.spans[i]]);
      const QRectF outline = raw.pathForGlyph(line.glyphs[i]).boundingRect();
      if (outline.isEmpty()) {
        if (!raw.boundingRect(line.glyphs[i]).isEmpty()) return std::nullopt;  // a bitmap, no outline
        continue;  // a space
      }
      ink |= outline.translated(line.x[i], line.top + line.ascent + line.y[i]);
    }
  }
  return Rect{{ink.x(), ink.y()}, {ink.width(), ink.height()}};
}

void drawText(QPainter& painter, const TextLayout& layout, const Rect& frame, TextAlignment alignment,
              const QBrush& brush) {
  drawText(painter, layout, frame, alignment, std::vector<QBrush>{brush});
}

void drawText(QPainter& painter, const TextLayout& layout, const Rect& frame, TextAlignment alignment,
              const std::vector<QBrush>& brushes, double pixelScale) {
  if (layout.lines.empty() || brushes.empty()) return;
  const QPen penBefore = painter.pen();  // the one change, set back after
  for (const TextLine& line : layout.lines) {
    if (line.glyphs.empty()) continue;
    double x = frame.minX();
    if (alignment == TextAlignment::center) x += (frame.width() - line.width) / 2;
    if (alignment == TextAlignment::trailing) x += frame.width() - line.width;
    double baseline = frame.minY() + line.top + line.ascent;
    if (pixelScale > 0) baseline = std::round(baseline * pixelScale) / pixelScale;
    // One glyph run per stretch of glyphs from one face and one span.
    for (size_t start = 0; start < line.glyphs.size();) {
      const FontFace* face = line.faces[start];
      std::uint16_t span = line.spans[start];
      size_t end = start;
      while (end < line.glyphs.size() && line.faces[end] == face && line.spans[end] == span) ++end;
      // Sized once: a chart's labels are drawn again at every repaint of the bands they cross.
      QList<quint32> ids(qsizetype(end - start));
      QList<QPointF> positions(qsizetype(end - start));
      for (size_t i = start; i < end; ++i) {
        ids[qsizetype(i - start)] = line.glyphs[i];
        positions[qsizetype(i - start)] = QPointF(line.x[i], line.y[i]);
      }
      QGlyphRun run;
      run.setRawFont(face->rawFont(layout.spanSizes[span]));
      run.setGlyphIndexes(ids);
      run.setPositions(positions);
      painter.setPen(QPen(brushes[std::min<size_t>(span, brushes.size() - 1)], 0));
      painter.drawGlyphRun(QPointF(x, baseline), run);
      start = end;
    }
  }
  painter.setPen(penBefore);
}

}  // namespace vorbel
