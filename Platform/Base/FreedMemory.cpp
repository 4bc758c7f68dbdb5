#include "Platform/Base/FreedMemory.h"

#include <malloc.h>

namespace vorbel {

void returnFreedMemory() { ::malloc_trim(0); }

}  // namespace vorbel
