#pragma once
#include <functional>

// Opens the modulation route pane on a route (0..47). The pages wire it to the pane;
// a knob built without one opens nothing.
using RoutePaneOpener = std::function<void(int route)>;
