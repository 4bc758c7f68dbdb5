#pragma once
// The folder the kit reads its own files from: the drawings of "custom." symbols and the
// bitmap pictures. The program sets it once at start-up, where it finds the folder beside it;
// until then none, and "custom." symbols and pictures are not found.
#include <string>

namespace vorbel {

void setResourceDirectory(std::string path);
std::string resourceDirectory();

// Whether a file name read from the folder stays inside it (no folders, no "..").
bool isPlainResourceName(const std::string& name);

}  // namespace vorbel
