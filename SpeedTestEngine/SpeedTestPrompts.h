#pragma once
// The fixed prompt set every test sends, so that results of different machines and models
// compare. The texts must never change while the set's identifier stays the same.
#include <array>
#include <string_view>

namespace vorbel {

struct SpeedTestPrompt {
  std::string_view id;
  std::string_view text;
};

namespace SpeedTestPrompts {

inline constexpr std::string_view setID = "vorbel-speed-v1";

const SpeedTestPrompt& warmUp();
const std::array<SpeedTestPrompt, 3>& measured();
const SpeedTestPrompt& spare();

}  // namespace SpeedTestPrompts

}  // namespace vorbel
