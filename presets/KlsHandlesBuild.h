#pragma once

// The keyboard level scaling curve (11 floats: break x, both end levels and two control
// points per side, all 0..1) for an oscillator's five "Kbd" parameter values.
void ZentarilBuildKlsHandles(double breakKey, double leftDepth, double rightDepth, double leftCurve,
                             double rightCurve, float (&out)[11]);
