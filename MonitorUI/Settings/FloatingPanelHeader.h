#pragma once
// The top of the floating panel page: the switch that opens and closes the panel, and a live
// preview of the panel at real size, drawn by the panel's own content view from the machines
// on the board. The preview never scales the panel: one wider than the column shows from its
// leading edge and fades out on the right, one taller than the box fades out at the bottom.
#include <functional>
#include <string>
#include <vector>

#include "MonitorModel/AppSettings.h"
#include "MonitorUI/CardModel/MachineCardModel.h"
#include "Platform/ViewKit/View.h"
#include "ZidedezUzar/Board/MachineBoard.h"
#include "ZidedezUzar/Layouts/FloatingPanelLayout.h"

namespace vorbel {

// Where the preview's panel sits in its box, from the two measured sizes.
struct PanelPreviewFit {
  static constexpr double unmeasuredHeight = 90;
  static constexpr double tallest = 130;
  static constexpr double inset = 12;

  Size content;     // the drawn panel, zero until measured
  double room = 0;  // the box's width, zero until measured

  bool isMeasured() const { return content.width != 0 || content.height != 0; }
  bool cutSideways() const { return room > 0 && room < content.width; }
  bool cutAtBottom() const { return content.height + 2 * inset > tallest; }
  double boxHeight() const;
  // "Preview at real size. This panel is 300 × 80 points." and its cut-off wording.
  std::string caption(const std::string& localeId) const;

  bool operator==(const PanelPreviewFit&) const = default;
};

struct PanelPreview {
  std::vector<MachineCardModel> rows;
  FloatingPanelLayout layout;
  std::string localeId = "en_US";

  bool operator==(const PanelPreview&) const = default;
  View body(BodyContext& cx) const;
};

struct FloatingPanelHeader {
  AppSettings* settings = nullptr;
  std::function<MachineBoard()> board;
  bool isOpen = false;
  std::function<void(bool)> setOpen;
  bool forPicture = false;  // card ages stop at each machine's last reading

  // One card per machine in board order, as of `now`, or of its last reading in a picture.
  static std::vector<MachineCardModel> rows(const MachineBoard& board, bool forPicture, Instant now,
                                            const LastSeenFormat& format);

  View body(BodyContext& cx) const;
};

}  // namespace vorbel
