#pragma once

namespace iplug
{
class IPlugAPIBase;
}

// Defines all 413 parameters: names, kinds, ranges, defaults, steps, labels, shapes,
// display texts and automation flags. Applies nothing to the engine.
void InitZentarilParams(iplug::IPlugAPIBase& plug);
