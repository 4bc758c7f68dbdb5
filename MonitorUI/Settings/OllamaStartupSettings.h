#pragma once
// How the AI models page tells the user to change a setting it only reads: a row with the
// current value and a "How to Change" panel of commands to copy (the program never runs them),
// and the block of Ollama's startup settings, one such row each, opened by its Show button or
// by a search pick that rings one of its rows.
#include <optional>
#include <string>

#include "MonitorModel/Settings/AIModelsPageModel.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

struct HowToChangeRow {
  std::string id;
  std::string title;
  std::string subtitle;
  std::string value;
  std::optional<std::string> command;  // none: no button, no panel
  std::optional<std::string> undo;
  std::string note;
  bool isMissing = false;
  bool isCode = false;

  // What the value is read aloud as: the dash means nothing was read yet.
  static std::string spokenValue(const std::string& value);

  View body(BodyContext& cx) const;
};

struct OllamaStartupSettings {
  AIModelsPageModel model;

  // The row of one setting.
  static HowToChangeRow row(const OllamaSettingRow& setting);

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
