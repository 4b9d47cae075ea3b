#pragma once

// What the conversions need to know of one parameter: its default and range, in the
// parameter's own units. The plug-in fills a table of 413 from its parameter list.
struct PresetParamRange
{
  double defaultValue = 0.0;
  double minValue = 0.0;
  double maxValue = 0.0;
};
