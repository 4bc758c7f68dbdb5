#pragma once
// A clipboard the test owns in place of the desktop's, put in the views' environment:
//
//   env.set<ClipboardKey>(&clipboard);
#include <string>

#include "Platform/ViewKit/Clipboard.h"

namespace vorbel::testing {

struct FakeClipboard final : Clipboard {
  std::string held;
  std::string selected;  // the primary selection
  std::string text() const override { return held; }
  void setText(const std::string& text) override { held = text; }
  std::string selectionText() const override { return selected; }
  void setSelectionText(const std::string& text) override { selected = text; }
};

}  // namespace vorbel::testing
