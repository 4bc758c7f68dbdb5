// The accessibility tree a screen reader would find.
#include "Platform/ViewKit/Image.h"
#include "Platform/ViewKit/Rendering.h"
#include "Platform/ViewKit/Shape.h"
#include "Platform/ViewKit/Text.h"

#include <gtest/gtest.h>

namespace vorbel {
namespace {

// The outline gives each element a line with its label, then its traits in braces. The unlabelled
// image and the rectangle add no node, so four views leave two children.
TEST(AccessibilityTree, TextsAreElementsAndDecorationIsNot) {
  AccessibilityNode tree = accessibilityTree(
      HStack({Image::systemName("cpu"), Text("CPU"), Rectangle().frame({.width = 10, .height = 2}), Text("42%")}));
  EXPECT_EQ(tree.outline(), "CPU {text}\n42% {text}\n");
  ASSERT_EQ(tree.children.size(), 2u);
  // Frames of siblings share one coordinate space. The 10-point rectangle still takes up room
  // between the texts, though it is not an element.
  EXPECT_GT(tree.children[1].frame.minX(), tree.children[0].frame.maxX());
}

TEST(AccessibilityTree, ElementsCombineOrIgnoreTheirChildren) {
  // Each modifier below returns a new view, so the plain readout can be reused in all three cases.
  View readout = HStack({Text("12.5"), Text("GB")});
  EXPECT_EQ(accessibilityTree(readout.accessibilityElement(AccessibilityChildBehavior::combine)).outline(),
            "12.5, GB {text}\n");
  // Ignoring the children drops their text trait as well as their words, so no braces are printed.
  EXPECT_EQ(accessibilityTree(readout.accessibilityElement(AccessibilityChildBehavior::ignore)
                                  .accessibilityLabel("Memory used")
                                  .accessibilityValue("12.5 GB"))
                .outline(),
            "Memory used [12.5 GB]\n");
  AccessibilityNode contained = accessibilityTree(
      VStack({Text("Cores"), readout}).accessibilityElement(AccessibilityChildBehavior::contain).accessibilityIdentifier("group"));
  ASSERT_EQ(contained.children.size(), 1u);
  EXPECT_EQ(contained.children[0].identifier, "group");
  // Cores, 12.5 and GB: the inner HStack adds no node of its own, so its texts sit directly under
  // the group.
  EXPECT_EQ(contained.children[0].children.size(), 3u);
}

TEST(AccessibilityTree, HiddenViewsAndHiddenSubtreesAreLeftOut) {
  AccessibilityNode tree = accessibilityTree(VStack({Text("shown"), Text("secret").accessibilityHidden(),
                                                     Text("invisible").hidden(), Text("kept").accessibilityHidden(false)}));
  EXPECT_EQ(tree.outline(), "shown {text}\nkept {text}\n");
}

TEST(AccessibilityTree, LabelsHintsTraitsAndActionsAreRecorded) {
  bool ran = false;
  // Combining keeps the text trait of the child, and the button trait joins it. The action
  // captures ran by reference, so ran has to outlive the view.
  View button = Text("Wake")
                    .padding(8)
                    .accessibilityElement(AccessibilityChildBehavior::combine)
                    .accessibilityAddTraits(AccessibilityTrait::isButton)
                    .accessibilityHint("Opens details")
                    .accessibilityAction("Wake", [&] { ran = true; });
  EXPECT_EQ(accessibilityTree(button).outline(), "Wake (Opens details) {button,text} <Wake>\n");
  // An image is read when it is given a label.
  EXPECT_EQ(accessibilityTree(Image::systemName("fan").accessibilityLabel("Fans")).outline(), "Fans {image}\n");
  // Building and printing the tree records the action by name without calling it.
  EXPECT_FALSE(ran);
}

TEST(AccessibilityTree, OnlyTheChosenCandidateOfViewThatFitsIsRead) {
  View v = ViewThatFits(FitAxes::horizontal, {Text("A rather long caption"), Text("Short")});
  RenderOptions narrow;
  // At 50 points wide the long caption does not fit, so the second candidate is chosen.
  narrow.size = Size{50, 20};
  EXPECT_EQ(accessibilityTree(v, narrow).outline(), "Short {text}\n");
  EXPECT_EQ(accessibilityTree(v).outline(), "A rather long caption {text}\n");
}

}  // namespace
}  // namespace vorbel
