/*
 * Joins the item lists of the header into sentences, so a changed list changes the texts too. Each
 * text is built at its first call and kept in a static, which lets callers hold the returned
 * reference.
 */
#include "MonitorModel/Settings/UsageWords.h"

#include <span>

namespace vorbel::UsageWords {

namespace {

std::string sentence(std::string_view lead, std::span<const std::string_view> items) {
  std::string text(lead);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ", ";
    text += items[i];
  }
  return text + ".";
}

}  // namespace

const std::string& sends() {
  static const std::string text = sentence("Sends: ", sendsItems);
  return text;
}

const std::string& never() {
  static const std::string text = sentence("Never: ", neverItems);
  return text;
}

const std::string& detail() {
  static const std::string text = sends() + "\n" + never();
  return text;
}

}  // namespace vorbel::UsageWords
