// Which face draws text: the kit's own font files first, stand-ins when they cannot be read, and
// an installed face, at the text's weight, for a character none of the kit's files has.
#include "Platform/ViewKit/Internal/InstalledFonts.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Text.h"
#include "Support/FixtureTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

namespace vorbel {
namespace {

constexpr const char* kSystemFonts = "/usr/share/fonts/";
constexpr const char* kMaterialIcons = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr char32_t kOnlyInMaterialIcons = 0xE001;  // a private-use icon none of the kit's text faces has

bool endsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TextLayout lay(const std::string& s, const Font& font = Font::system(13)) {
  return layoutText(s, {font, 0}, {}, ProposedSize::unspecified());
}

int inkedPixels(const QImage& image) {
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += image.pixelColor(x, y).alpha() > 128;
  return inked;
}

// Gives the engine other font sources for one test, and the machine's back after it.
class FontSourcesTest : public ::testing::Test {
 protected:
  void TearDown() override { setFontSources(defaultFontSources()); }
};

// A fonts folder with only some of the machine's font folders in it.
struct StandInCase {
  const char* name;
  std::vector<std::string> folders;  // linked in from /usr/share/fonts/
  bool interIsNotAFont;              // an empty file where Inter Regular should be
  Font font;
  std::string drawnWith;  // the end of the path of the face that draws the text
};
void PrintTo(const StandInCase& c, std::ostream* os) { *os << c.name; }

class FontStandIns : public FontSourcesTest, public ::testing::WithParamInterface<StandInCase> {};

TEST_P(FontStandIns, TextDrawsInTheFirstReadableFace) {
  const StandInCase& c = GetParam();
  testing::FixtureTree fonts;
  for (const std::string& folder : c.folders) {
    std::filesystem::create_directories((fonts.root() / folder).parent_path());
    std::filesystem::create_directory_symlink(kSystemFonts + folder, fonts.root() / folder);
  }
  if (c.interIsNotAFont) fonts.write("opentype/inter/Inter-Regular.otf", "");
  // The installed face, for when no listed file can be read at all.
  setFontSources({fonts.root().string() + "/", [](char32_t, FontWeight weight) {
                    return std::string(kSystemFonts) +
                           (weight >= FontWeight::semibold ? "truetype/dejavu/DejaVuSans-Bold.ttf"
                                                           : "truetype/dejavu/DejaVuSans.ttf");
                  }});

  TextLayout l = lay("Memory 42", c.font);
  ASSERT_NE(l.face, nullptr);
  EXPECT_TRUE(endsWith(l.face->path(), c.drawnWith)) << l.face->path();
  ASSERT_EQ(l.lines.size(), 1u);
  for (std::size_t i = 0; i < l.lines[0].glyphs.size(); ++i) {
    EXPECT_NE(l.lines[0].glyphs[i], 0u);  // no missing-glyph boxes
    EXPECT_EQ(l.lines[0].faces[i], l.face);
  }
  EXPECT_GT(l.ascent, 0);
  EXPECT_GT(l.size.height, l.ascent);
  EXPECT_GT(l.size.width, 30);

  RenderOptions options;
  options.environment.colorScheme = ColorScheme::light;
  EXPECT_GT(inkedPixels(renderImage(Text("Memory 42").font(c.font), options)), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontStandIns,
    ::testing::Values(
        StandInCase{"LatinStaysInInter", {"opentype/inter", "truetype/dejavu"}, false, Font::system(13),
                    "opentype/inter/Inter-Regular.otf"},
        StandInCase{"InterMissing", {"truetype/dejavu"}, false, Font::system(13), "truetype/dejavu/DejaVuSans.ttf"},
        StandInCase{"InterMissingBold", {"truetype/dejavu"}, false, Font::system(13, FontWeight::bold),
                    "truetype/dejavu/DejaVuSans-Bold.ttf"},
        StandInCase{"InterNotAFont", {"truetype/dejavu"}, true, Font::system(13), "truetype/dejavu/DejaVuSans.ttf"},
        StandInCase{"MonoMissing", {"truetype/dejavu"}, false,
                    Font::system(13, FontWeight::regular, FontDesign::monospaced), "truetype/dejavu/DejaVuSansMono.ttf"},
        StandInCase{"OnlyTheCJKFace", {"truetype/wqy"}, false, Font::system(13), "truetype/wqy/wqy-microhei.ttc"},
        StandInCase{"NoListedFace", {}, false, Font::system(13),
                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        StandInCase{"NoListedFaceBold", {}, false, Font::system(13, FontWeight::bold),
                    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}),
    [](const ::testing::TestParamInfo<StandInCase>& info) { return std::string(info.param.name); });

// The installed-face lookup for characters no listed face has, answered by a fake.
struct InstalledCase {
  const char* name;
  std::optional<std::string> answer;  // what the lookup names for the character
  bool drawn;                         // whether the answer draws it
};
void PrintTo(const InstalledCase& c, std::ostream* os) { *os << c.name; }

class InstalledFaces : public FontSourcesTest, public ::testing::WithParamInterface<InstalledCase> {};

TEST_P(InstalledFaces, OnlyCharactersNoListedFaceHasAreLookedUpOnce) {
  const InstalledCase& c = GetParam();
  std::vector<std::pair<char32_t, FontWeight>> asked;
  setFontSources({kSystemFonts, [&](char32_t ch, FontWeight weight) {
                    asked.emplace_back(ch, weight);
                    return c.answer;
                  }});
  const std::string text = "Mail 漢 🙂 \uE001";  // the last one only Material Icons has

  TextLayout l = lay(text);
  ASSERT_EQ(l.lines.size(), 1u);
  const TextLine& line = l.lines[0];
  EXPECT_TRUE(endsWith(l.face->path(), "Inter-Regular.otf"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(line.faces[std::size_t(i)], l.face);  // "Mail" stays in Inter
  const FontFace* iconFace = line.faces.back();
  if (c.drawn) {
    EXPECT_EQ(iconFace->path(), *c.answer);
    EXPECT_NE(line.glyphs.back(), 0u);
  } else {
    EXPECT_EQ(iconFace, l.face);  // the font's own missing-glyph box
    EXPECT_EQ(line.glyphs.back(), 0u);
  }
  lay(text);
  lay(text, Font::system(20, FontWeight::bold));
  lay(text, Font::system(11, FontWeight::bold));
  // Once per weight, and never for listed text.
  const std::vector<std::pair<char32_t, FontWeight>> once{{kOnlyInMaterialIcons, FontWeight::regular},
                                                          {kOnlyInMaterialIcons, FontWeight::bold}};
  EXPECT_EQ(asked, once);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, InstalledFaces,
    ::testing::Values(InstalledCase{"AFaceThatHasIt", std::string(kMaterialIcons), true},
                      InstalledCase{"NoInstalledFace", std::nullopt, false},
                      InstalledCase{"AFaceWithoutIt", std::string(kSystemFonts) + "truetype/dejavu/DejaVuSans.ttf",
                                    false}),
    [](const ::testing::TestParamInfo<InstalledCase>& info) { return std::string(info.param.name); });

TEST_F(FontSourcesTest, InstalledFacesAreAskedForAtTheWeightOfTheText) {
  // One file per weight the lookup answers with, each a copy of the face that has the character.
  testing::FixtureTree fonts;
  const FontWeight weights[] = {FontWeight::light, FontWeight::regular, FontWeight::semibold, FontWeight::bold,
                                FontWeight::black};
  std::map<FontWeight, std::string> fileFor;
  for (FontWeight weight : weights) {
    fileFor[weight] = (fonts.root() / ("Icons-" + std::to_string(int(weight)) + ".ttf")).string();
    std::filesystem::create_symlink(kMaterialIcons, fileFor[weight]);
  }
  std::vector<FontWeight> asked;
  setFontSources({kSystemFonts, [&](char32_t, FontWeight weight) {
                    asked.push_back(weight);
                    return fileFor[weight];
                  }});

  for (int round = 0; round < 2; ++round) {
    for (FontWeight weight : weights) {
      TextLayout l = lay("Mail \uE001", Font::system(13, weight));
      ASSERT_EQ(l.lines.size(), 1u);
      EXPECT_EQ(l.lines[0].faces.back()->path(), fileFor[weight]) << int(weight);
      EXPECT_NE(l.lines[0].glyphs.back(), 0u) << int(weight);
    }
  }
  EXPECT_EQ(asked, std::vector<FontWeight>(std::begin(weights), std::end(weights)));  // each weight once
}

// Scripts that only an installed font has.
struct Script {
  const char* name;
  std::string text;
  char32_t first() const { return QString::fromStdString(text).toUcs4().front(); }
};
const Script kInstalledScripts[] = {{"Devanagari", "प्रोग्राम-हिंदी"}, {"Thai", "โปรแกรม"}, {"Bengali", "প্রোগ্রাম"}};

// With the machine's own fonts: scripts that only an installed font has, where one is installed.
TEST(InstalledFonts, ScriptsOutsideTheListedFacesDrawWhereAFontIsInstalled) {
  int drawn = 0;
  for (const Script& script : kInstalledScripts) {
    if (!installedFontFileWith(script.first(), FontWeight::regular)) continue;  // no font for this script here
    ++drawn;
    TextLayout l = lay(script.text);
    ASSERT_EQ(l.lines.size(), 1u) << script.name;
    for (std::uint32_t glyph : l.lines[0].glyphs) EXPECT_NE(glyph, 0u) << script.name;
    EXPECT_NE(l.lines[0].faces.front(), l.face) << script.name;
  }
  if (drawn == 0) GTEST_SKIP() << "no Devanagari, Thai or Bengali font is installed";
}

// An installed face as fontconfig lists it: its family and weight (fontconfig's scale).
struct ListedFace {
  std::string family;
  double weight = 0;
};

// The installed faces of fixed weight that have `c`, by file (the first face of each file only,
// as the kit reads no other).
std::map<std::string, ListedFace> installedFacesWith(char32_t c) {
  std::map<std::string, ListedFace> faces;
  std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> charset(FcCharSetCreate(), &FcCharSetDestroy);
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_WEIGHT, FC_INDEX, nullptr), &FcObjectSetDestroy);
  FcCharSetAddChar(charset.get(), c);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, charset.get());
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> listed(FcFontList(nullptr, pattern.get(), objects.get()),
                                                                 &FcFontSetDestroy);
  for (int i = 0; listed && i < listed->nfont; ++i) {
    const FcPattern* font = listed->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    double weight = 0;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetDouble(font, FC_WEIGHT, 0, &weight) == FcResultMatch &&
        (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index == 0))
      faces[reinterpret_cast<const char*>(file)] = {reinterpret_cast<const char*>(family), weight};
  }
  return faces;
}

// With the machine's own fonts: bold and semibold text in a script only an installed font has
// takes the weight nearest its own that the family found for regular text has, or a nearer one.
TEST(InstalledFonts, BolderTextTakesTheNearestWeightOfTheFamilyFound) {
  int bolder = 0;
  for (const Script& script : kInstalledScripts) {
    const char32_t c = script.first();
    std::optional<std::string> regular = installedFontFileWith(c, FontWeight::regular);
    std::map<std::string, ListedFace> faces = installedFacesWith(c);
    if (!regular || !faces.count(*regular)) continue;  // no face of fixed weight for this script here
    const std::string& family = faces[*regular].family;
    for (auto [weight, wanted] : {std::pair{FontWeight::semibold, double(FC_WEIGHT_SEMIBOLD)},
                                  std::pair{FontWeight::bold, double(FC_WEIGHT_BOLD)}}) {
      double nearest = faces[*regular].weight;
      for (const auto& [file, face] : faces)
        if (face.family == family && std::abs(face.weight - wanted) < std::abs(nearest - wanted)) nearest = face.weight;
      std::optional<std::string> found = installedFontFileWith(c, weight);
      ASSERT_TRUE(found && faces.count(*found)) << script.name;
      EXPECT_LE(std::abs(faces[*found].weight - wanted), std::abs(nearest - wanted)) << script.name << " " << *found;
      bolder += nearest > faces[*regular].weight;
    }
  }
  if (bolder == 0) GTEST_SKIP() << "no installed Devanagari, Thai or Bengali family has a bolder face";
}

// A figure shrunk to fit its width meets a new size with nearly every value: a face sizes the
// font it read once, and draws at each size exactly as the font read anew at that size.
TEST(FontSizes, ANewSizeDrawsAsTheFontReadAtItWithoutReadingItAgain) {
  const FontFace& face = fontFace(Font::system(13, FontWeight::semibold).monospacedDigit());
  QFile file(QString::fromStdString(face.path()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  face.rawFont(13);
  const std::uint64_t read = FontFace::fontFilesRead();
  const auto drawn = [](const QRawFont& font) {
    QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(font.glyphIndexesForString("1020.8%"));
    run.setPositions(font.advancesForGlyphIndexes(run.glyphIndexes()));
    painter.drawGlyphRun(QPointF(0.3, 20.7), run);
    return image;
  };
  for (double size : {12.941696, 10.281555, 16.254227, 13.349472, 27.5, 9.0}) {
    SCOPED_TRACE(size);
    const QImage sized = drawn(face.rawFont(size));
    EXPECT_GT(inkedPixels(sized), 0);
    EXPECT_EQ(sized, drawn(QRawFont(bytes, size, QFont::PreferNoHinting)));
  }
  EXPECT_EQ(FontFace::fontFilesRead(), read);
}

}  // namespace
}  // namespace vorbel
