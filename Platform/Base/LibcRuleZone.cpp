#include "Platform/Base/LibcRuleZone.h"

#include "Platform/Base/IcuSupport.h"
#include "Platform/Base/LocaleInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <typeinfo>

namespace vorbel::icu_support {

namespace {

constexpr std::int32_t kMillisPerSecond = 1000;
// Longer than any change of offset, so that the offsets on both sides of one are seen.
constexpr double kAcrossAChange = 6 * 3'600'000.0;

class LibcZone final : public icu::TimeZone {
 public:
  LibcZone(const icu::UnicodeString& id, std::int32_t standardOffset, bool daylight)
      : icu::TimeZone(id), standardOffset_(standardOffset), daylight_(daylight) {}

  LibcZone* clone() const override { return new LibcZone(*this); }

  void getOffset(UDate date, UBool local, std::int32_t& rawOffset, std::int32_t& dstOffset,
                 UErrorCode& status) const override {
    if (U_FAILURE(status)) return;
    const std::int32_t total = local ? offsetAtWallTime(date) : offsetAt(date);
    rawOffset = standardOffset_;
    dstOffset = total - standardOffset_;
  }

  // The fields are of standard local time.
  std::int32_t getOffset(uint8_t era, std::int32_t year, std::int32_t month, std::int32_t day, uint8_t,
                         std::int32_t millis, UErrorCode& status) const override {
    if (U_FAILURE(status)) return 0;
    if (era == 0) year = 1 - year;  // BC
    std::tm midnight{};
    midnight.tm_year = year - 1900;
    midnight.tm_mon = month;
    midnight.tm_mday = day;
    return offsetAt(static_cast<double>(timegm(&midnight)) * kMillisPerSecond + millis - standardOffset_);
  }
  std::int32_t getOffset(uint8_t era, std::int32_t year, std::int32_t month, std::int32_t day, uint8_t dayOfWeek,
                         std::int32_t millis, std::int32_t, UErrorCode& status) const override {
    return getOffset(era, year, month, day, dayOfWeek, millis, status);
  }

  void setRawOffset(std::int32_t) override {}
  std::int32_t getRawOffset() const override { return standardOffset_; }
  UBool useDaylightTime() const override { return daylight_; }
  UBool inDaylightTime(UDate date, UErrorCode& status) const override {
    return U_SUCCESS(status) && offsetAt(date) != standardOffset_;
  }
  UBool hasSameRules(const icu::TimeZone& other) const override { return typeid(other) == typeid(*this); }

  static UClassID getStaticClassID() {
    static char id = 0;
    return &id;
  }
  UClassID getDynamicClassID() const override { return getStaticClassID(); }

 private:
  // libc's offset from UTC at an instant, in milliseconds.
  std::int32_t offsetAt(UDate date) const {
    // Past what time_t holds (or not a number), the offset cannot be asked of libc.
    constexpr double kFarthest = 1e17;
    if (!std::isfinite(date) || std::fabs(date) > kFarthest) return standardOffset_;
    const std::time_t seconds = static_cast<std::time_t>(std::floor(date / kMillisPerSecond));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return standardOffset_;
    return static_cast<std::int32_t>(local.tm_gmtoff) * kMillisPerSecond;
  }

  // The offset for a local wall time. A time that is repeated when the clocks go back is read
  // as its later occurrence, a time they skip with the offset from before the change, as ICU's
  // own zones do.
  std::int32_t offsetAtWallTime(UDate wall) const {
    // The probes straddle the instant the wall time roughly is, which lies as far from the
    // wall time read as UTC as the zone lies from UTC (over 6 hours for some).
    const UDate roughly = wall - standardOffset_;
    const std::int32_t before = offsetAt(roughly - kAcrossAChange);
    const std::int32_t after = offsetAt(roughly + kAcrossAChange);
    const bool beforeFits = offsetAt(wall - before) == before;
    const bool afterFits = offsetAt(wall - after) == after;
    if (beforeFits && afterFits) return std::min(before, after);
    if (afterFits) return after;
    return before;
  }

  std::int32_t standardOffset_;
  bool daylight_;
};

}  // namespace

std::unique_ptr<icu::TimeZone> libcRuleZone(std::string_view rule) {
  const char* tz = std::getenv("TZ");
  if (!tz || rule != tz || !isPosixTimeZoneRule(rule)) return nullptr;
  // localtime_r reads TZ only once; a rule set since is taken up here.
  tzset();
  return std::make_unique<LibcZone>(fromUtf8(rule), static_cast<std::int32_t>(-timezone) * kMillisPerSecond,
                                    daylight != 0);
}

}  // namespace vorbel::icu_support
