#pragma once
// Fonts: the system font (Inter) at any size and weight, its monospaced design (JetBrains
// Mono), and optional digits of equal width. Plus the text settings views pass down.
namespace vorbel {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { normal, monospaced };

struct Font {
  double size = 13;
  FontWeight weight = FontWeight::regular;
  FontDesign design = FontDesign::normal;
  bool monospacedDigits = false;
  bool operator==(const Font&) const = default;

  static Font system(double size, FontWeight weight = FontWeight::regular,
                     FontDesign design = FontDesign::normal) {
    return {size, weight, design, false};
  }
  static Font body() { return system(13); }
  Font withWeight(FontWeight w) const {
    Font f = *this;
    f.weight = w;
    return f;
  }
  Font monospacedDigit() const {
    Font f = *this;
    f.monospacedDigits = true;
    return f;
  }
  Font bold() const { return withWeight(FontWeight::bold); }
};

enum class TruncationMode { head, middle, tail };
enum class TextAlignment { leading, center, trailing };
enum class ImageScale { small, medium, large };

}  // namespace vorbel
