#include "MonitorUI/CardModel/LastSeenFormat.h"

#include "Platform/Base/LocaleInfo.h"

namespace vorbel {

LastSeenFormat LastSeenFormat::currentShortTime() {
  return {DateFormatStyle::none, DateFormatStyle::short_, currentLocaleId(), currentTimeZoneId()};
}

}  // namespace vorbel
