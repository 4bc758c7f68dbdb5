#pragma once
// The colour tokens, one set per colour scheme. The dark set is the product's own look: text,
// lines and neutral fills are white at graded opacities over near-black surfaces, and meaning
// is carried by the calm, warm and hot colours. The light set follows a light desktop: the
// same opacities in black, light surfaces, and colours darkened just enough to read on them.
// Each set is built once, on first use, and shared by every thread.
//
//   const Theme::Colors& c = Theme::colors(cx.environment());
//   Text("42").foregroundColor(c.text1);
#include "Platform/ViewKit/Color.h"
#include "Platform/ViewKit/Environment.h"

namespace vorbel::Theme {

struct Colors {
  // Heat and state (the heat colours are Display P3).
  Color calm, warm, hot, hotRamp, hotText, off, offMenuBar;
  Color calmTint, warmTint, hotTint, offTint;
  // Text and icon greys.
  Color text1, text2, text3, text3Mid, text3Low, iconNeutral;
  // Surfaces.
  Color dropdownBg, floatBg, widgetBg, cardBg, chartWell, settingsSidebar, settingsSampleChip;
  // Lines and borders.
  Color cardBorder, dropdownBorder, floatBorder, widgetBorder, divider, widgetDivider, menuBarDivider;
  // Bar tracks (the unfilled part of a bar).
  Color trackMemory, trackApp, trackCore, trackMenuBar;
  // Controls and highlights.
  Color button, buttonWake, menuBarHighlight, grabber, settingsPicked, focusRing, settingsRinged;
  // Data series.
  Color netDown, netUp, coreA, coreB, clockLine, ane, wired;
  // Charts.
  Color chartGrid, chartHeaderName, chartPlate;

  struct Rings {
    Color iconColor;  // icons drawn on the coloured rings
  } rings;
  struct Chart {
    Color hoverLine, hoverBackground;
  } chart;
  struct Tile02 {
    Color baseline;
  } tile02;
  struct Tile03 {
    Color centerLine;
  } tile03;
  struct Tile04 {
    Color yesterday, yesterdayDot, delta, legendToday, legendYesterday;
  } tile04;
  struct Tile05 {
    Color tick;
  } tile05;
  struct Tile06To14 {
    Color groupLabelColor;
  } tile06To14;
  struct Tile06 {
    Color cellBorder;
  } tile06;
  struct Tile09 {
    Color chartLabel, fullSpeedLine;
  } tile09;
  struct Tile10 {
    Color thirdKindColor;
  } tile10;
  struct Tile12 {
    Color peakColor;
  } tile12;
  struct Tile13 {
    Color cellBackground, coreNumber, baseline;
  } tile13;
  Color tile21PressureText, tile21Guide, tile25TotalLine, tile25LegendText;
};

const Colors& colors(ColorScheme scheme);
inline const Colors& colors(const EnvironmentValues& environment) { return colors(environment.colorScheme); }

// A neutral at an opacity: white in the dark scheme, black in the light one. Tiles build their
// own greys with it.
Color neutral(ColorScheme scheme, double opacity);
// A chromatic colour as the light scheme shows it: hue and chroma kept, lightness at most 0.70.
Color forLightBackground(const Color& color);

}  // namespace vorbel::Theme
