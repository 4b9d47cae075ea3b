/*
 * Gives control tests four ready parameters, one each of the double, enum, bool and int kinds, set
 * up in the constructor and addressed by the enum's indices.
 */
#pragma once
#include "tests/framework/graphics/RecordingDelegate.h"

// A plug-in stand-in with a few parameters.
class TestDelegate : public RecordingDelegate
{
public:
  enum
  {
    kGain,
    kMode,
    kSwitch,
    kSteps,
    kNumParams
  };

  TestDelegate() : RecordingDelegate(kNumParams)
  {
    Param(kGain)->InitDouble("Gain", 50.0, 0.0, 100.0, 0.1, "%");
    Param(kMode)->InitEnum("Mode", 0, {"Sine", "Table", "Morph", "Space"});
    Param(kSwitch)->InitBool("Switch", false);
    Param(kSteps)->InitInt("Steps", 2, 1, 4);
  }
};
