// Which face draws text: the kit's own font files first, stand-ins when they cannot be read, and
// an installed face for a character none of the kit's files has.
#include "Platform/ViewKit/Internal/InstalledFonts.h"
#include "Platform/ViewKit/Internal/TextEngine.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Text.h"
#include "Support/FixtureTree.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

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
  setFontSources({fonts.root().string() + "/",
                  [](char32_t) { return std::string(kSystemFonts) + "truetype/dejavu/DejaVuSans.ttf"; }});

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
                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}),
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
  std::vector<char32_t> asked;
  setFontSources({kSystemFonts, [&](char32_t ch) {
                    asked.push_back(ch);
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
  EXPECT_EQ(asked, std::vector<char32_t>{kOnlyInMaterialIcons});  // once, and never for listed text
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, InstalledFaces,
    ::testing::Values(InstalledCase{"AFaceThatHasIt", std::string(kMaterialIcons), true},
                      InstalledCase{"NoInstalledFace", std::nullopt, false},
                      InstalledCase{"AFaceWithoutIt", std::string(kSystemFonts) + "truetype/dejavu/DejaVuSans.ttf",
                                    false}),
    [](const ::testing::TestParamInfo<InstalledCase>& info) { return std::string(info.param.name); });

// With the machine's own fonts: scripts that only an installed font has, where one is installed.
TEST(InstalledFonts, ScriptsOutsideTheListedFacesDrawWhereAFontIsInstalled) {
  struct Script {
    const char* name;
    std::string text;
  };
  const Script scripts[] = {{"Devanagari", "प्रोग्राम-हिंदी"}, {"Thai", "โปรแกรม"}, {"Bengali", "প্রোগ্রাম"}};
  int drawn = 0;
  for (const Script& script : scripts) {
    char32_t first = QString::fromStdString(script.text).toUcs4().front();
    if (!installedFontFileWith(first)) continue;  // no font for this script on this machine
    ++drawn;
    TextLayout l = lay(script.text);
    ASSERT_EQ(l.lines.size(), 1u) << script.name;
    for (std::uint32_t glyph : l.lines[0].glyphs) EXPECT_NE(glyph, 0u) << script.name;
    EXPECT_NE(l.lines[0].faces.front(), l.face) << script.name;
  }
  if (drawn == 0) GTEST_SKIP() << "no Devanagari, Thai or Bengali font is installed";
}

}  // namespace
}  // namespace vorbel
