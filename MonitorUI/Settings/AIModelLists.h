#pragma once
// The model views of the AI models page: the loaded models by runner and the installed ones
// (each with a verdict on whether it fits), one loaded model's row with its GPU and CPU bar,
// the fit check's result, the worked example of the fit rule, and the hatching that marks the
// part of a model running on the CPU. Plain value views: every text comes from the page model.
#include "MonitorModel/Settings/AIModelsPageModel.h"
#include "Platform/ViewKit/View.h"

namespace vorbel {

struct LoadedModels {
  AIModelsPageModel model;
  bool moves = false;
  View body() const;
};

struct InstalledRowView {
  AIModelsPageModel::InstalledRow row;
  View body() const;
};

struct ModelRowView {
  AIModelsPageModel::ModelRow row;
  bool moves = false;
  // The copy button's id: "aiModels.row" and the row's id, then ".copy".
  static std::string copyID(int rowID);
  View body() const;
};

struct FitCheckResult {
  FitCheck check;
  View body() const;
};

struct FitExampleBox {
  AIModelsPageModel::FitExample example;
  View body() const;
};

// Parallel lines rising at 45 degrees, 6 apart, over the whole frame.
View Stripes();

}  // namespace vorbel
