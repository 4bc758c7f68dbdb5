#pragma once
// A verdict on whether a local model fits: its word, symbol and heat, why, and what to do.
#include <optional>
#include <string>

#include "ZidedezUzar/Board/HeatLevel.h"

namespace vorbel {

enum class ModelFit { fits, tight, wontFit };

struct ModelVerdict {
  std::string word;        // "Fits", "Tight", "Won't fit"
  std::string symbolName;
  HeatLevel style = HeatLevel::calm;  // drawn in the state style of this level
  std::string reason;
  std::optional<std::string> next;
  std::optional<std::string> nextCommand;  // a command the user can copy
  ModelFit fit = ModelFit::fits;

  // The kind fixes word, symbol and style.
  static ModelVerdict of(ModelFit fit, std::string reason, std::optional<std::string> next = std::nullopt,
                         std::optional<std::string> nextCommand = std::nullopt);

  bool operator==(const ModelVerdict&) const = default;
};

inline ModelVerdict ModelVerdict::of(ModelFit fit, std::string reason, std::optional<std::string> next,
                                     std::optional<std::string> nextCommand) {
  switch (fit) {
    case ModelFit::fits:
      return {"Fits", "checkmark.circle", HeatLevel::calm, std::move(reason), std::move(next), std::move(nextCommand), fit};
    case ModelFit::tight:
      return {"Tight", "exclamationmark.triangle", HeatLevel::warm, std::move(reason), std::move(next),
              std::move(nextCommand), fit};
    case ModelFit::wontFit:
      break;
  }
  return {"Won't fit", "xmark.circle", HeatLevel::hot, std::move(reason), std::move(next), std::move(nextCommand),
          ModelFit::wontFit};
}

}  // namespace vorbel
