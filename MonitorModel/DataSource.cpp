/*
 * Searches for the plain mock switch first, then for the flag with its value.
 */
#include "MonitorModel/DataSource.h"

#include <algorithm>

namespace vorbel {

DataSource dataSource(const std::vector<std::string>& arguments) {
  if (std::find(arguments.begin(), arguments.end(), DataSourceArguments::mock) != arguments.end()) {
    return DataSource::mock;
  }
  const auto flag = std::find(arguments.begin(), arguments.end(), DataSourceArguments::dataSource);
  // The end test precedes the dereference, so a flag given last has no value and is ignored.
  if (flag != arguments.end() && std::next(flag) != arguments.end() &&
      *std::next(flag) == rawValue(DataSource::mock)) {
    return DataSource::mock;
  }
  return DataSource::real;
}

}  // namespace vorbel
