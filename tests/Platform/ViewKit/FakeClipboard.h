#pragma once
// A clipboard the test owns in place of the desktop's, put in the views' environment:
//
//   env.set<ClipboardKey>(&clipboard);
#include <string>

#include "Platform/ViewKit/Clipboard.h"

namespace vorbel::testing {

struct FakeClipboard final : Clipboard {
  std::string held;
  std::string text() const override { return held; }
  void setText(const std::string& text) override { held = text; }
};

}  // namespace vorbel::testing
