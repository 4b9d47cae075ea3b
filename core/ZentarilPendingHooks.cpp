#include "core/Zentaril.h"

// Hooks into the editor's controls. Each does nothing yet; the callers already run
// them at the right moments.

void Zentaril::RedrawKlsEditor(int /*osc*/) {}
void Zentaril::RedrawStripSlider(int /*osc*/) {}
void Zentaril::ShowRouteMetersInEditor() {}
