#pragma once
// A picture from a PNG file of the resource folder (ResourceDirectory.h), drawn stretched to
// its frame with smooth filtering. Its own size is the file's pixel size over the scale it was
// drawn at; give it an aspect ratio and a frame to show it at another size. A file that is
// missing or not a PNG draws nothing, takes no space and is logged once.
#include "Platform/ViewKit/View.h"

#include <string>

namespace vorbel {

class BitmapImage : public View {
 public:
  // The file "<name>.png", drawn at `scale` pixels per point.
  explicit BitmapImage(std::string name, double scale = 1);
};

// Whether "<name>.png" of the resource folder reads as a PNG.
bool bitmapImageExists(const std::string& name);

}  // namespace vorbel
