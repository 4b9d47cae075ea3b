#pragma once
#include "framework/graphics/IKeyPress.h"

class EditorFrame;

// -1 for the left and up arrows, +1 for right and down, 0 for every other key.
int ArrowKeyStep(int virtualKey);

// The editor's key handler, for keys no control took: on the main page the arrows step
// through the presets while the preset browser is open; on an oscillator page they step
// through the waves while its wave browser is open, it plays space tables and its page
// shows the wave view. True when the key was used; releases never are.
bool HandleFrameKey(EditorFrame& frame, const iplug::igraphics::IKeyPress& key, bool isUp);
