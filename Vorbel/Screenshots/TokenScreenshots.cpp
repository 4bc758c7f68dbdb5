/*
 * Puts the generator's first snapshot into a token sheet and keeps that one-entry list, so later
 * calls return the same picture.
 */
#include "Vorbel/Screenshots/TokenScreenshots.h"

#include "MockSource/MockGenerator.h"
#include "MockSource/MockHistory.h"
#include "Vorbel/Screenshots/TokenSheet.h"

namespace vorbel::TokenScreenshots {

const ScreenshotEntries& entries() {
  static const ScreenshotEntries list = [] {
    MockGenerator generator(MachineID::thisMac(), false, MockHistory::standardSeed);
    return ScreenshotEntries{{"tokens.png", TokenSheet{generator.next(WallTime{})}, std::nullopt}};
  }();
  return list;
}

}  // namespace vorbel::TokenScreenshots
