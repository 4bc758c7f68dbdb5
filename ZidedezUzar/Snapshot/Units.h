#pragma once

namespace vorbel::Units {

// Disk sizes and rates use powers of 1000; memory uses 2^30 bytes, labelled "GB" (and 2^20,
// labelled "MB").
inline constexpr double bytesPerKB = 1000;
inline constexpr double bytesPerMB = 1'000'000;
inline constexpr double bytesPerGB = 1'000'000'000;
inline constexpr double bytesPerMiB = 1'048'576;
inline constexpr double bytesPerGiB = 1'073'741'824;

constexpr double fahrenheit(double celsius) { return celsius * 9 / 5 + 32; }

}  // namespace vorbel::Units
