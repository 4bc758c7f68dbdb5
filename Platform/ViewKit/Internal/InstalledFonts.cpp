/*
 * Finds a file by having fontconfig rank installed fonts against a pattern of character,
 * scalability and weight, then walking that list from the best match down. Ranking does not
 * exclude fonts without the character, so each candidate is tested before its path is returned.
 * Owning pointers free the fontconfig objects on every return.
 */
#include "Platform/ViewKit/Internal/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace vorbel {
namespace {

template <auto Destroy>
struct Deleter {
  template <typename T>
  void operator()(T* p) const { Destroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, Deleter<FcPatternDestroy>>;
using CharSet = std::unique_ptr<FcCharSet, Deleter<FcCharSetDestroy>>;
using FontSet = std::unique_ptr<FcFontSet, Deleter<FcFontSetDestroy>>;

bool hasCharacter(const FcPattern* font, char32_t c) {
  // Borrowed from the pattern, so it must not be destroyed here.
  FcCharSet* charset = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, c);
}

bool isFirstFaceOfFile(const FcPattern* font) {
  int index = 0;
  // A pattern without an index counts as the first face.
  return FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index == 0;
}

// Weights are numbered as the kit's own faces are named: ultra-light is Thin (100), thin is
// ExtraLight (200), and so on up to black, Black (900).
int fontconfigWeight(FontWeight weight) { return FcWeightFromOpenType(100 * (int(weight) + 1)); }

}  // namespace

std::optional<std::string> installedFontFileWith(char32_t c, FontWeight weight) {
  CharSet wanted(FcCharSetCreate());
  Pattern pattern(FcPatternCreate());
  if (!wanted || !pattern || !FcCharSetAddChar(wanted.get(), c)) return std::nullopt;
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, fontconfigWeight(weight));
  // Both substitutions must precede the sort, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // FcFalse keeps fonts that add no new characters to those ranked before them.
  FontSet sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return std::nullopt;
  for (int i = 0; i < sorted->nfont; ++i) {
    const FcPattern* font = sorted->fonts[i];
    FcChar8* file = nullptr;
    // The path belongs to the font set, so it is copied out before that is freed.
    if (hasCharacter(font, c) && isFirstFaceOfFile(font) &&
        FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
      return std::string(reinterpret_cast<const char*>(file));
  }
  return std::nullopt;
}

}  // namespace vorbel
