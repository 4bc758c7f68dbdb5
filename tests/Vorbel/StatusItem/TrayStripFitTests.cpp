// The strip in the room a tray host gives its icon: the fitting rule, the strip it draws, and
// the pictures at the sizes trays use.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "MockSource/MockGenerator.h"
#include "MonitorUI/MenuBar/MenuBarPalette.h"
#include "MonitorUI/MenuBar/MenuBarStripSteadier.h"
#include "MonitorUI/MenuBar/MenuBarStripView.h"
#include "MonitorModel/MonitorFixtures.h"
#include "MonitorUI/Theme/ThemeColors.h"
#include "Platform/ViewKit/Rendering.h"
#include "Support/InkBounds.h"
#include "Vorbel/StatusItem/TrayPicture.h"
#include "Vorbel/StatusItem/TrayStripFit.h"
#include "Vorbel/Windows/QtColor.h"

namespace vorbel {
namespace {

using Item = MenuBarItem;

StripSlot number(Item item, StatText text) { return {item, StripReading{text, std::nullopt, std::nullopt}}; }
StripSlot bar(Item item) { return {item, StripBar{0.5, std::nullopt, std::nullopt, false}}; }

TEST(TrayStripFitTest, DropsTrailingPiecesThenGoesBare) {
  // Widths of the first 1, 2 and 3 pieces of a strip.
  const std::vector<double> widths{48, 80, 150};
  auto widthOf = [&](std::size_t count) { return widths.at(count - 1); };
  const struct {
    Size room;
    TrayStripFit expected;
  } cases[] = {
      {{400, 22}, {3, false}},  // a host that allows the width keeps the whole strip
      {{150, 22}, {3, false}},  // exactly as wide
      {{149, 22}, {2, false}},
      {{80, 22}, {2, false}},
      {{60, 22}, {1, false}},
      {{48, 22}, {1, false}},
      {{47, 22}, {1, true}},  // not even the first piece: bare
      {{22, 22}, {1, true}},
      {{48, 48}, {1, true}},  // a square is always bare, even where the first piece would fit
      {{30, 40}, {1, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(TrayStripFit::make(3, c.room, widthOf), c.expected) << c.room.width << "x" << c.room.height;
  // The empty strip's symbol counts as one piece.
  EXPECT_EQ(TrayStripFit::make(0, {40, 22}, [](std::size_t) { return 29.0; }), (TrayStripFit{1, false}));
  EXPECT_EQ(TrayStripFit::make(0, {28, 22}, [](std::size_t) { return 29.0; }), (TrayStripFit{1, true}));
}

TEST(TrayStripFitTest, DrawsTheFirstPiecesOrOneBarePieceWithSomethingToShow) {
  MenuBarStripModel strip;
  strip.slots = {number(Item::cpuTemp, StatText::missing()), bar(Item::cpuLoad), bar(Item::memoryPressure),
                 number(Item::fans, {"1,200", "rpm"})};
  auto items = [](const MenuBarStripModel& m) {
    std::vector<Item> out;
    for (const StripSlot& slot : m.slots) out.push_back(slot.item);
    return out;
  };
  const struct {
    const char* name;
    TrayStripFit fit;
    std::vector<Item> drawn;
  } cases[] = {
      {"whole", {3, false}, {Item::cpuTemp, Item::cpuLoad, Item::memoryPressure, Item::fans}},
      {"first two pieces", {2, false}, {Item::cpuTemp, Item::cpuLoad, Item::memoryPressure}},
      {"bare skips the missing reading", {1, true}, {Item::cpuLoad, Item::memoryPressure}},
  };
  for (const auto& c : cases) EXPECT_EQ(items(c.fit.applied(strip)), c.drawn) << c.name;

  // Bars this machine has no reading for are empty tracks: passed over too.
  MenuBarStripModel noGPU;
  noGPU.slots = {{Item::gpuLoad, StripBar::empty()}, number(Item::fans, {"1,200", "rpm"})};
  EXPECT_EQ(items(TrayStripFit{1, true}.applied(noGPU)), std::vector<Item>{Item::fans});

  // With nothing to show anywhere, the first piece stays; the item shows the app's mark then.
  MenuBarStripModel waiting;
  waiting.slots = {number(Item::cpuTemp, StatText::missing()), number(Item::fans, StatText::missing())};
  EXPECT_EQ(items(TrayStripFit{1, true}.applied(waiting)), std::vector<Item>{Item::cpuTemp});

  MenuBarStripModel emptyCores;
  emptyCores.slots = {{Item::everyCore, StripCores{{{StripBar::empty(), StripBar::empty()}}}}};
  const struct {
    const char* name;
    const MenuBarStripModel& strip;
    bool reads;
  } readings[] = {{"a number and bars", strip, true}, {"fans without a GPU", noGPU, true},
                  {"only missing numbers", waiting, false}, {"cores without readings", emptyCores, false}};
  for (const auto& r : readings) EXPECT_EQ(TrayStripFit::showsAReading(r.strip), r.reads) << r.name;
}

TEST(TrayStripFitTest, BareScaleFillsTheRoomWithoutLeavingIt) {
  const struct {
    Size natural, room;
    double scale;
  } cases[] = {
      {{25, 16}, {22, 22}, 0.88},   // a number, narrowed to the width
      {{10, 14}, {22, 22}, 22.0 / 14},  // two bars, grown to the height
      {{10, 14}, {48, 48}, 48.0 / 14},
      {{0, 14}, {22, 22}, 1},  // nothing to scale
  };
  for (const auto& c : cases) EXPECT_NEAR(bareScale(c.natural, c.room), c.scale, 1e-9) << c.natural.width;
}

// ---- pictures ----

// A layout that shows these items in this order.
MenuBarLayout showing(std::initializer_list<std::pair<MenuBarItem, MenuBarForm>> items) {
  std::vector<MenuBarEntry> entries;
  for (auto [item, form] : items) entries.push_back({item, form, true});
  return MenuBarLayout(entries);
}

// This machine's strip after a few mock samples, as the steadier gives it.
MenuBarStripModel mockStrip(const MenuBarLayout& layout) {
  MachineInfo demo = MachineInfo::demo();
  MockGenerator generator(MachineID::thisMac(), false, 7);
  MachineBoard board({demo}, Instant{});
  MenuBarStripSteadier steadier;
  MenuBarStripModel strip;
  for (int second = 0; second < 3; ++second) {
    board.apply({MachineID::thisMac(), MachineStatus::live, generator.next(testing::wallAt(second))}, testing::instantAt(second));
    strip = steadier.strip(board, layout, MenuBarLabels::icons);
  }
  return strip;
}

bool hasPixelNear(const QImage& image, Color expected) {
  const Color c = expected.toSRGB();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // Thin strokes of small text cover few pixels whole.
      if (p.alpha() >= 160 && std::abs(p.red() - int(std::lround(c.red * 255))) <= 24 &&
          std::abs(p.green() - int(std::lround(c.green * 255))) <= 24 && std::abs(p.blue() - int(std::lround(c.blue * 255))) <= 24) {
        return true;
      }
    }
  }
  return false;
}

QDir artifacts() {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath("artifacts");
  dir.cd("artifacts");
  return dir;
}

TEST(TrayStripPictureTest, SquareTraysShowOneBarePieceFillingTheIcon) {
  const int sides[] = {22, 24, 32, 48};
  const MenuBarLayout layouts[] = {
      MenuBarLayout::preset(MenuBarStyle::numbers),
      showing({{Item::cpuLoad, MenuBarForm::bar}, {Item::memoryPressure, MenuBarForm::bar}, {Item::cpuTemp, MenuBarForm::number}}),
  };
  constexpr int kZoom = 4, kGap = 8;
  QImage sheet((std::size(sides) * 2) * (48 * kZoom + kGap), std::size(layouts) * (48 * kZoom + kGap), QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(128, 128, 128));
  QPainter sheetPainter(&sheet);
  for (std::size_t row = 0; row < std::size(layouts); ++row) {
    const MenuBarStripModel strip = mockStrip(layouts[row]);
    const double fullWidth = fittingWidth(View(MenuBarStripView{strip, true}), ColorScheme::dark);
    for (std::size_t column = 0; column < std::size(sides); ++column) {
      const int side = sides[column];
      const std::string name = std::string(row == 0 ? "numbers " : "bars ") + std::to_string(side);
      const Size room{double(side), double(side)};
      const FittedStrip fitted = fitStrip(strip, fullWidth, room, ColorScheme::dark);
      ASSERT_TRUE(fitted.fit.bare) << name;
      const MenuBarStripModel shown = fitted.fit.applied(strip);
      ASSERT_EQ(MenuBarStripView::pieceCount(shown.slots), 1u) << name;
      const QImage picture = fittedStripPicture(strip, fitted, room, 1, ColorScheme::dark);
      ASSERT_EQ(picture.size(), QSize(side, side)) << name;
      EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << name << ": a transparent ground";
      const QRect ink = testing::inkBounds(picture);
      ASSERT_FALSE(ink.isEmpty()) << name;
      if (const StripReading* reading = shown.slots.front().reading()) {
        const MenuBarPalette palette = MenuBarPalette::make(ColorScheme::dark);
        EXPECT_TRUE(hasPixelNear(picture, palette.color(*reading, strip.look, strip.isLive))) << name << ": the heat colour";
        EXPECT_GE(ink.height(), side / 3) << name << ": a readable number";
      } else {
        EXPECT_GE(std::max(ink.width(), ink.height()), side - 1) << name << ": the bars fill the square";
        EXPECT_LE(std::abs(ink.left() - (side - 1 - ink.right())), 2) << name << ": centred across";
        EXPECT_LE(std::abs(ink.top() - (side - 1 - ink.bottom())), 1) << name << ": centred up and down";
      }
      // For people: each picture four times as large, pixel for pixel, drawn for a light bar on a
      // light ground and for a dark bar on a dark one.
      for (int ground = 0; ground < 2; ++ground) {
        const QPoint at(int((column * 2 + ground) * (48 * kZoom + kGap)), int(row * (48 * kZoom + kGap)));
        const QImage shownPicture =
            ground ? picture : fittedStripPicture(strip, fitted, room, 1, ColorScheme::light);
        sheetPainter.fillRect(QRect(at, QSize(side * kZoom, side * kZoom)), ground ? QColor(30, 30, 34) : QColor(220, 218, 213));
        sheetPainter.drawImage(QRect(at, QSize(side * kZoom, side * kZoom)), shownPicture);
      }
    }
  }
  sheetPainter.end();
  ASSERT_FALSE(writePng(sheet, artifacts().filePath("vorbel-tray-square.png").toStdString()).has_value());
}

// An XEmbed slot is measured in device pixels, so at a fractional scale its room in points is
// fractional too (28×22 pixels at 1.25 are 22.4×17.6 points). Every tray picture drawn for that
// room has exactly the slot's pixels, at the screen's ratio: the tray shows it unscaled.
TEST(TrayStripPictureTest, PicturesForAFractionalRoomHaveTheSlotsPixels) {
  const struct {
    QSize slot;
    double ratio;
  } cases[] = {{{28, 22}, 1.25}, {{22, 22}, 1.25}, {{28, 46}, 1.25}, {{33, 22}, 1.5}, {{22, 22}, 1.2}, {{28, 22}, 1.2}};
  const MenuBarStripModel strip = mockStrip(MenuBarLayout::preset(MenuBarStyle::numbers));
  const double fullWidth = fittingWidth(View(MenuBarStripView{strip, true}), ColorScheme::dark);
  for (const auto& c : cases) {
    const Size room{c.slot.width() / c.ratio, c.slot.height() / c.ratio};
    const FittedStrip fitted = fitStrip(strip, fullWidth, room, ColorScheme::dark);
    const QImage pictures[] = {fittedStripPicture(strip, fitted, room, c.ratio, ColorScheme::dark),
                               appMarkPicture(room, c.ratio),
                               speedTrayPicture("Rec \u2192 42 tok/s", "42", room, c.ratio, ColorScheme::dark)};
    for (const QImage& picture : pictures) {
      EXPECT_EQ(picture.size(), c.slot) << c.slot.width() << "x" << c.slot.height() << " at " << c.ratio;
      EXPECT_EQ(picture.devicePixelRatio(), c.ratio);
    }
  }
}

// A square icon's bare piece, one sample after another, drawn with its size kept from the
// samples before: each picture is the one drawn afresh. The size stays while only colours and
// fills move, and goes when a text (even one wider than its item's widest) or the shape changes.
TEST(TrayStripPictureTest, AKeptBareSizeDrawsWhatAFreshOneDraws) {
  const auto reading = [](Item item, const char* figure, double heat) {
    return StripSlot{item, StripReading{{figure, "rpm"}, heat, std::nullopt}};
  };
  const auto filled = [](Item item, double fill) { return StripSlot{item, StripBar{fill, fill, std::nullopt, false}}; };
  const struct {
    const char* sample;
    StripSlot slot;
  } samples[] = {
      {"a number", reading(Item::fans, "1,200", 0.3)},
      {"its colour moves", reading(Item::fans, "1,200", 0.7)},
      {"its text changes", reading(Item::fans, "7", 0.7)},
      {"wider than its item's widest", reading(Item::fans, "123,456", 0.7)},
      {"back within it", reading(Item::fans, "1,200", 0.7)},
      {"another item", reading(Item::cpuTemp, "1,200", 0.7)},
      {"a bar", filled(Item::cpuLoad, 0.2)},
      {"its fill moves", filled(Item::cpuLoad, 0.9)},
  };
  const Size room{22, 22};
  const FittedStrip bare{{1, true}, 0};
  BareStripSize kept;
  for (const auto& s : samples) {
    SCOPED_TRACE(s.sample);
    MenuBarStripModel strip;
    strip.isLive = true;
    strip.slots = {s.slot};
    EXPECT_TRUE(fittedStripPicture(strip, bare, room, 2, ColorScheme::dark, &kept) ==
                fittedStripPicture(strip, bare, room, 2, ColorScheme::dark))
        << "the picture differs from one drawn afresh";
  }
}

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two.
double luminance(const QColor& c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The picture as it shows on a panel of one colour, pixel for pixel.
QImage onPanel(QImage picture, const QColor& panel) {
  picture.setDevicePixelRatio(1);
  QImage shown(picture.size(), QImage::Format_RGB32);
  shown.fill(panel);
  QPainter(&shown).drawImage(QPoint(0, 0), picture);
  return shown;
}

int mostOpaque(const QImage& picture) {
  int most = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) most = std::max(most, qAlpha(picture.pixel(x, y)));
  return most;
}

// The lowest contrast with the panel of the figure's pixels (those at least 90 % as opaque as
// its most opaque one) in `plain`, as `shown` (the same picture, perhaps edged) puts them on it;
// and of those pixels with the edge pixels within two of them that `shown` adds around it.
struct Legibility {
  double withPanel = 100;
  double withEdge = 100;
};
Legibility legibility(const QImage& plain, const QImage& shown, const QColor& panel) {
  Legibility worst;
  const QImage composite = onPanel(shown, panel);
  const int figure = mostOpaque(plain) * 9 / 10, edge = mostOpaque(plain) * 8 / 10;
  bool any = false;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      if (qAlpha(plain.pixel(x, y)) < figure || figure == 0) continue;
      any = true;
      const QColor fill = composite.pixelColor(x, y);
      worst.withPanel = std::min(worst.withPanel, contrast(fill, panel));
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const QPoint next(x + dx, y + dy);
          if (!shown.rect().contains(next) || qAlpha(plain.pixel(next)) > figure / 4 || qAlpha(shown.pixel(next)) < edge) continue;
          worst.withEdge = std::min(worst.withEdge, contrast(fill, composite.pixelColor(next)));
        }
    }
  EXPECT_TRUE(any) << "no figure";
  return worst;
}

// The digits read on light and dark panels: at least 4.5:1 against a panel of the scheme they
// were drawn for, and, drawn for a panel of unknown scheme, against the panel or the edge
// around them on light and dark panels alike.
TEST(TrayStripPictureTest, TheFigureReadsOnLightAndDarkPanels) {
  const QColor lightPanels[] = {QColor(0xff, 0xff, 0xff), QColor(0xe8, 0xe8, 0xe7)};
  const QColor darkPanels[] = {QColor(0x00, 0x00, 0x00), QColor(0x2b, 0x2b, 0x2d)};
  const Size room{22, 22};
  const struct {
    const char* name;
    MenuBarStyle look;
    StripReading reading;
  } figures[] = {
      {"calm number", MenuBarStyle::numbers, {{"47", "%"}, std::nullopt, HeatLevel::calm}},
      {"warm number", MenuBarStyle::numbers, {{"78", "%"}, std::nullopt, HeatLevel::warm}},
      {"hot number", MenuBarStyle::numbers, {{"96", "%"}, std::nullopt, HeatLevel::hot}},
      {"hot number among bars", MenuBarStyle::bars, {{"96", "%"}, 0.95, HeatLevel::hot}},
  };
  // For people: each figure at ratio 2, for a light panel, a dark one, and edged on both.
  std::vector<std::pair<QImage, QColor>> shown;
  for (const auto& figure : figures) {
    MenuBarStripModel strip;
    strip.look = figure.look;
    strip.isLive = true;
    strip.slots = {{Item::cpuLoad, figure.reading}};
    for (const double ratio : {1.0, 2.0}) {
      auto picture = [&](const TrayLook& look) {
        const double width = fittingWidth(View(MenuBarStripView{strip, true}), look.scheme);
        const QImage drawn = fittedStripPicture(strip, fitStrip(strip, width, room, look.scheme), room, ratio, look.scheme);
        return look.edged ? withContrastEdge(drawn) : drawn;
      };
      const std::string name = std::string(figure.name) + " at " + std::to_string(int(ratio));
      for (const QColor& panel : lightPanels) {
        EXPECT_GE(legibility(picture({ColorScheme::light, false}), picture({ColorScheme::light, false}), panel).withPanel, 4.5)
            << name << " on " << panel.name().toStdString();
      }
      for (const QColor& panel : darkPanels) {
        EXPECT_GE(legibility(picture({ColorScheme::dark, false}), picture({ColorScheme::dark, false}), panel).withPanel, 4.5)
            << name << " on " << panel.name().toStdString();
      }
      const TrayLook unknown = TrayLook::forPanel(std::nullopt);
      const QImage plain = picture({unknown.scheme, false});
      const QImage edged = picture(unknown);
      if (ratio == 2) {
        shown.insert(shown.end(), {{picture({ColorScheme::light, false}), lightPanels[1]},
                                   {picture({ColorScheme::dark, false}), darkPanels[1]},
                                   {edged, lightPanels[0]},
                                   {edged, darkPanels[1]}});
      }
      const Legibility onLight = legibility(plain, edged, lightPanels[0]);
      EXPECT_LT(onLight.withEdge, 100) << name << ": no edge around the figure";
      EXPECT_GE(onLight.withEdge, 4.5) << name << ": the edge around the figure";
      for (const QColor& panel : darkPanels) EXPECT_GE(legibility(plain, edged, panel).withPanel, 4.5) << name;
      // On a light panel the edge outlines the figure.
      for (const QColor& panel : lightPanels) {
        const QImage composite = onPanel(edged, panel);
        const int edge = mostOpaque(plain) * 8 / 10;
        double worst = 100;
        for (int y = 0; y < edged.height(); ++y)
          for (int x = 0; x < edged.width(); ++x)
            if (qAlpha(plain.pixel(x, y)) < 32 && qAlpha(edged.pixel(x, y)) >= edge) worst = std::min(worst, contrast(composite.pixelColor(x, y), panel));
        EXPECT_LT(worst, 100) << name << ": no edge";
        EXPECT_GE(worst, 4.5) << name << ": the edge on " << panel.name().toStdString();
      }
    }
  }
  constexpr int kZoom = 3, kCell = 44 * kZoom, kColumns = 4;
  QImage sheet(kColumns * kCell, int(shown.size() / kColumns) * kCell, QImage::Format_RGB32);
  QPainter painter(&sheet);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const QRect cell(int(i % kColumns) * kCell, int(i / kColumns) * kCell, kCell, kCell);
    painter.fillRect(cell, shown[i].second);
    QImage pixels = shown[i].first;
    pixels.setDevicePixelRatio(1);
    painter.drawImage(cell, pixels);
  }
  painter.end();
  ASSERT_FALSE(writePng(sheet, artifacts().filePath("vorbel-tray-panels.png").toStdString()).has_value());
}

// The pinned speed's item in a square tray icon, at the sizes trays give and at either scale:
// its number alone, at least as tall as the main item's figure in the same icon, and as legible
// as it on light and dark panels (4.5:1 against the panel of its scheme, or against its edge
// where the panel's scheme is unknown). The whole title scaled into the square was a smear a
// few pixels tall.
TEST(TrayStripPictureTest, ThePinnedSpeedReadsInASquareIconAsLargeAsTheMainFigure) {
  const QColor lightPanel(0xe8, 0xe8, 0xe7), darkPanel(0x2b, 0x2b, 0x2d);
  MenuBarStripModel strip;
  strip.isLive = true;
  strip.slots = {{Item::cpuLoad, StripReading{{"47", "%"}, std::nullopt, HeatLevel::calm}}};
  const std::string title = "Rec \u2192 31 tok/s";
  const double sides[] = {16, 22, 24, 32};
  const double ratios[] = {1, 2};
  // For people: each size at each ratio, the speed beside the main figure, on a dark panel.
  constexpr int kCell = 72, kGap = 8;
  QImage sheet(int(std::size(sides) * 2 * (kCell + kGap)), int(std::size(ratios) * (kCell + kGap)), QImage::Format_RGB32);
  sheet.fill(darkPanel);
  QPainter sheetPainter(&sheet);
  for (std::size_t row = 0; row < std::size(ratios); ++row) {
    const double ratio = ratios[row];
    for (std::size_t column = 0; column < std::size(sides); ++column) {
      const Size room{sides[column], sides[column]};
      SCOPED_TRACE(::testing::Message() << sides[column] << " points at ratio " << ratio);
      auto speed = [&](ColorScheme scheme) { return speedTrayPicture(title, "31", room, ratio, scheme); };
      const double fullWidth = fittingWidth(View(MenuBarStripView{strip, true}), ColorScheme::dark);
      const QImage main = fittedStripPicture(strip, fitStrip(strip, fullWidth, room, ColorScheme::dark), room, ratio, ColorScheme::dark);
      const QImage shown = speed(ColorScheme::dark);
      ASSERT_EQ(shown.size(), main.size());
      const QRect ink = testing::inkBounds(shown), mainInk = testing::inkBounds(main);
      ASSERT_FALSE(ink.isEmpty());
      EXPECT_GE(ink.height(), mainInk.height()) << "as tall as the main item's figure";
      EXPECT_GE(ink.height(), int(sides[column] * ratio / 3)) << "a readable number";
      EXPECT_GE(legibility(speed(ColorScheme::light), speed(ColorScheme::light), lightPanel).withPanel, 4.5);
      EXPECT_GE(legibility(shown, shown, darkPanel).withPanel, 4.5);
      const TrayLook unknown = TrayLook::forPanel(std::nullopt);
      const QImage plain = speed(unknown.scheme), edged = withContrastEdge(plain);
      EXPECT_GE(legibility(plain, edged, darkPanel).withPanel, 4.5);
      EXPECT_GE(legibility(plain, edged, QColor(Qt::white)).withEdge, 4.5) << "its edge on a light panel";
      for (int picture = 0; picture < 2; ++picture) {
        QImage pixels = picture ? shown : main;
        pixels.setDevicePixelRatio(1);
        const QPoint at(int((column * 2 + picture) * (kCell + kGap)), int(row * (kCell + kGap)));
        sheetPainter.drawImage(at, pixels);
      }
    }
  }
  sheetPainter.end();
  ASSERT_FALSE(writePng(sheet, artifacts().filePath("vorbel-tray-speed.png").toStdString()).has_value());
}

// Where the tray gives a room wider than tall that holds the whole title, the title shows.
TEST(TrayStripPictureTest, ARoomThatHoldsThePinnedSpeedsTitleShowsIt) {
  const std::string title = "Rec \u2192 31 tok/s";
  const QImage square = speedTrayPicture(title, "31", {22, 22}, 1, ColorScheme::dark);
  const QImage wide = speedTrayPicture(title, "31", {160, 22}, 1, ColorScheme::dark);
  EXPECT_EQ(wide.size(), QSize(160, 22));
  EXPECT_GT(testing::inkBounds(wide).width(), 2 * testing::inkBounds(square).width()) << "the whole title";
}

TEST(TrayStripPictureTest, AHostThatAllowsTheWidthGetsTheWholeStripOrItsFirstPieces) {
  const MenuBarStripModel strip = mockStrip(MenuBarLayout::preset(MenuBarStyle::bars));
  const double fullWidth = fittingWidth(View(MenuBarStripView{strip, true}), ColorScheme::dark);
  EXPECT_EQ(fullWidth, std::ceil(fullWidth));
  const FittedStrip whole = fitStrip(strip, fullWidth, {400, 22}, ColorScheme::dark);
  EXPECT_EQ(whole, (FittedStrip{{MenuBarStripView::pieceCount(strip.slots), false}, fullWidth}));
  const QImage picture = fittedStripPicture(strip, whole, {400, 22}, 2, ColorScheme::dark);
  EXPECT_EQ(picture.size(), QSize(int(2 * fullWidth), 44));
  EXPECT_EQ(picture.devicePixelRatio(), 2);

  const FittedStrip part = fitStrip(strip, fullWidth, {fullWidth - 1, 22}, ColorScheme::dark);
  EXPECT_FALSE(part.fit.bare);
  EXPECT_LT(part.fit.pieces, whole.fit.pieces);
  EXPECT_LE(part.width, fullWidth - 1);

  QImage shown(picture.size(), QImage::Format_ARGB32_Premultiplied);
  shown.fill(QColor(40, 40, 44));
  QPainter(&shown).drawImage(QRectF(0, 0, picture.width(), picture.height()), picture);
  ASSERT_FALSE(writePng(shown, artifacts().filePath("vorbel-tray-strip.png").toStdString()).has_value());
}

// The highlight behind an item's picture: 22 points tall and centred in a taller room, the
// room's full height in a lower one, at either pixel ratio; the content stays drawn over it.
TEST(TrayHighlightTest, FillsBehindTheContentAtMost22PointsTallAndCentred) {
  const QColor highlight = toQColor(Theme::colors(ColorScheme::dark).menuBarHighlight);
  const QColor content(0xf0, 0x57, 0x4a);
  const struct {
    double height, ratio, top;
  } cases[] = {{24, 1, 1}, {24, 2, 1}, {20, 1, 0}, {20, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.height << " pt at ratio " << c.ratio);
    EXPECT_EQ(highlightFrame({40, c.height}), (Rect{{0, c.top}, {40, c.height - 2 * c.top}}));
    QImage picture(int(40 * c.ratio), int(c.height * c.ratio), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(QRectF(4 * c.ratio, 8 * c.ratio, 4 * c.ratio, 4 * c.ratio), content);
    picture.setDevicePixelRatio(c.ratio);

    const QImage backed = withHighlight(picture, ColorScheme::dark);
    ASSERT_EQ(backed.size(), picture.size());
    EXPECT_EQ(backed.devicePixelRatio(), c.ratio);
    const int middle = backed.width() / 2;
    const int first = int(c.top * c.ratio), last = backed.height() - 1 - first;
    auto near = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
             std::abs(a.blue() - b.blue()) <= 6 && std::abs(a.alpha() - b.alpha()) <= 2;
    };
    for (int y : {first, backed.height() / 2, last}) {
      EXPECT_TRUE(near(backed.pixelColor(middle, y), highlight)) << "row " << y;
    }
    if (first > 0) {
      EXPECT_EQ(backed.pixelColor(middle, first - 1).alpha(), 0) << "above the highlight";
      EXPECT_EQ(backed.pixelColor(middle, last + 1).alpha(), 0) << "below the highlight";
    }
    EXPECT_EQ(backed.pixelColor(0, first).alpha(), 0) << "a rounded corner";
    EXPECT_EQ(backed.pixelColor(int(5 * c.ratio), int(9 * c.ratio)), content) << "the content over the highlight";
  }
}

}  // namespace
}  // namespace vorbel
