#include "Platform/Base/LocaleInfo.h"

#include "Platform/Base/IcuSupport.h"

#include <unicode/ulocdata.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace vorbel {

namespace {

constexpr std::string_view kPosixLocaleId = "en_US_POSIX";

std::string_view environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

bool isLocaleIdCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-';
}

std::optional<std::string> readLink(const char* path) {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink(path, buffer.data(), buffer.size() - 1);
  if (length <= 0) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

bool isKnownZone(const std::string& id) {
  // Asked at every sample with the same zone: ICU's lookup is dear, and a zone id's answer
  // never changes.
  thread_local std::optional<std::pair<std::string, bool>> last;
  if (last && last->first == id) return last->second;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString canonical;
  UBool isSystemId = false;
  icu::TimeZone::getCanonicalID(icu_support::fromUtf8(id), canonical, isSystemId, status);
  last.emplace(id, U_SUCCESS(status) && isSystemId);
  return last->second;
}

}  // namespace

std::string localeIdFromPosixName(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX" ||
      !std::all_of(name.begin(), name.end(), isLocaleIdCharacter)) {
    return std::string(kPosixLocaleId);
  }
  return std::string(name);
}

std::string localeIdFromEnvironment(std::string_view lcAll, std::string_view lcMessages,
                                    std::string_view lang) {
  for (std::string_view value : {lcAll, lcMessages, lang}) {
    if (!value.empty()) return localeIdFromPosixName(value);
  }
  return std::string(kPosixLocaleId);
}

std::string currentLocaleId() {
  return localeIdFromEnvironment(environmentValue("LC_ALL"), environmentValue("LC_MESSAGES"),
                                 environmentValue("LANG"));
}

std::optional<std::string> timeZoneIdFromSetting(std::string_view setting) {
  if (setting.starts_with(':')) setting.remove_prefix(1);
  if (const auto folder = setting.rfind("zoneinfo/"); folder != std::string_view::npos) {
    setting.remove_prefix(folder + std::string_view("zoneinfo/").size());
    for (std::string_view variant : {"posix/", "right/"}) {
      if (setting.starts_with(variant)) setting.remove_prefix(variant.size());
    }
  }
  std::string id(setting);
  if (id.empty() || !isKnownZone(id)) return std::nullopt;
  return id;
}

std::string currentTimeZoneId() {
  if (auto id = timeZoneIdFromSetting(environmentValue("TZ"))) return *id;
  if (auto target = readLink("/etc/localtime")) {
    if (auto id = timeZoneIdFromSetting(*target)) return *id;
  }
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  if (host && *host != icu::TimeZone::getUnknown()) {
    icu::UnicodeString id;
    host->getID(id);
    return icu_support::toUtf8(id);
  }
  return "UTC";
}

MeasurementSystem measurementSystem(std::string_view localeId) {
  // ICU would read an empty id as its default locale, which follows the environment.
  if (localeId.empty()) return MeasurementSystem::metric;
  UErrorCode status = U_ZERO_ERROR;
  const UMeasurementSystem system =
      ulocdata_getMeasurementSystem(std::string(localeId).c_str(), &status);
  if (U_FAILURE(status)) return MeasurementSystem::metric;
  switch (system) {
    case UMS_US: return MeasurementSystem::us;
    case UMS_UK: return MeasurementSystem::uk;
    default: return MeasurementSystem::metric;
  }
}

}  // namespace vorbel
