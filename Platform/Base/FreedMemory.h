#pragma once
// Gives memory the process no longer uses back to the system, at rare moments such as a window
// closing, not for every change.
//
// The heap: the C library keeps memory a program freed for its next allocations, so after a
// large structure goes (a closed window's views and pictures) the process stays as large as it
// was; returnFreedMemory hands back what is free, in every arena. It walks the heap.
//
// File pages: code run once (starting up, drawing a window), the tables it read and the parts of
// fonts drawn with stay mapped into the process though nothing reads them again.
// releaseCleanFilePages unmaps every page of the program's and its libraries' read-only segments
// and of the font files mapped read-only: none of them was ever written, so they stay as they are
// in the system's file cache, and the next read maps them again from there (what runs every
// second comes back at once, what ran once does not). Segments and fonts under 64 KiB are left:
// each unmapping costs every processor an interruption, and they hold little. Libraries are
// walked under the loader's lock, so none is loaded into or unloaded from the range being
// released meanwhile; fonts are mapped and unmapped by the main thread only, which is where this
// runs. A process under a debugger keeps its pages: a breakpoint is a written copy of a code page,
// and letting it go would bring back the file's bytes without it.
#include <string_view>

namespace vorbel {

void returnFreedMemory();

// Main thread only.
void releaseCleanFilePages();

// Whether a line of /proc/PID/maps is a font file mapped read-only, which releaseCleanFilePages
// lets go of.
bool isReadOnlyFontMapping(std::string_view mapsLine);

// Whether /proc/PID/status text names a tracer (a debugger, strace) other than none.
bool isTracedStatus(std::string_view statusText);

}  // namespace vorbel
