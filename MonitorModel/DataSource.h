#pragma once
// Which data source feeds the application: this machine's live readings, or made-up machines
// for demonstrations. Chosen once from the launch arguments.
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Base/RawValueEnum.h"

namespace vorbel {

enum class DataSource { real, mock };

template <>
struct RawValues<DataSource> {
  static constexpr std::array<std::string_view, 2> values{"real", "mock"};
};

namespace DataSourceArguments {
inline constexpr std::string_view mock = "-mock";
inline constexpr std::string_view dataSource = "-dataSource";
}  // namespace DataSourceArguments

// From the arguments as the process received them (program path first): mock when any
// argument is "-mock" or the value after the first "-dataSource" is "mock"; else real.
// Exact, case-sensitive comparisons.
DataSource dataSource(const std::vector<std::string>& arguments);

}  // namespace vorbel
