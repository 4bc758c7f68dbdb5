#pragma once
// Gives the heap's free pages back to the system. The C library keeps memory a program freed
// for its next allocations, so after a large structure goes (a closed window's views and
// pictures) the process stays as large as it was; this hands back what is free, in every arena.
// It walks the heap: for a rare moment such as a window closing, not for every change.
namespace vorbel {

void returnFreedMemory();

}  // namespace vorbel
