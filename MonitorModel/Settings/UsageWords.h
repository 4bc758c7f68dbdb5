#pragma once
// The texts that explain usage sharing (the about page, the welcome window, the search keywords).
#include <array>
#include <string>
#include <string_view>

namespace vorbel::UsageWords {

inline constexpr std::string_view switchSubtitle = "On unless you turn it off.";
inline constexpr std::string_view changeLater = "Change it any time in Settings, About.";
inline constexpr std::array<std::string_view, 4> sendsItems{
    "windows you open", "chip and memory size", "AI runners used", "rough model sizes"};
inline constexpr std::array<std::string_view, 3> neverItems{"readings", "model names", "your computer's name"};

const std::string& sends();   // "Sends: windows you open, ... ."
const std::string& never();   // "Never: readings, ... ."
const std::string& detail();  // sends, a line break, never

}  // namespace vorbel::UsageWords
