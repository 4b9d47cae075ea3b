#pragma once
#include <cstdint>

// Virtual-key code (the Windows numbering the drawing toolkit uses) of a keysym looked up
// without modifiers; 0 for keys the editor does not know.
uint32_t X11KeysymToVirtualKey(unsigned long keysym);
