#pragma once
// What a placed widget shows for one timeline entry: the widget layout of the entry's content,
// with icon and word labels, on the widget background, in the dark colour scheme; and the
// entry drawn offscreen at a size and scale.
#include "Platform/ViewKit/View.h"
#include "VorbelWidgets/FeedProviders.h"

#include <QImage>

namespace vorbel {

struct FeedWidgetView {
  FeedEntry entry;
  bool operator==(const FeedWidgetView&) const = default;
  View body(BodyContext& cx) const;
};

// What a screen reader says for the entry: the spoken text of the widget's model, else the name
// of its machine.
std::string spokenText(const WidgetContent& content);

// Drawn in the host's container (rounded, with its border); `size` in points; a null image for
// an empty size.
QImage renderFeedEntry(const FeedEntry& entry, WidgetPointSize size, double scale);

}  // namespace vorbel
