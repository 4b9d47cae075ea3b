/*
 * Stands between controls and parameters: a value sent by a control is recorded and then applied
 * to the parameter, so later reads through GetParam see it. Gestures go to a separate text log, so
 * the order of values against gestures is not kept.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/plug/IParam.h"

// A plug-in stand-in for control tests: the parameters a test sets up, and a
// log of what the controls sent (values, and gesture begins and ends).
class RecordingDelegate : public iplug::igraphics::IEditorDelegate
{
public:
  explicit RecordingDelegate(int numParams)
  {
    for (int i = 0; i < numParams; ++i) mParams.push_back(std::make_unique<iplug::IParam>());
  }

  void SendParameterValueFromUI(int paramIdx, double normalized) override
  {
    sent.push_back({paramIdx, normalized});
    // An index out of range is still recorded above; only the update is skipped.
    if (iplug::IParam* p = Param(paramIdx)) p->SetNormalized(normalized);
  }
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { Log('B', paramIdx); }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { Log('E', paramIdx); }
  const iplug::IParam* GetParam(int paramIdx) const override
  {
    return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
  }
  int NParams() const override { return static_cast<int>(mParams.size()); }

  iplug::IParam* Param(int idx)
  {
    return idx >= 0 && idx < NParams() ? mParams[static_cast<size_t>(idx)].get() : nullptr;
  }

  struct Sent
  {
    int paramIdx;
    double normalized;
  };
  std::vector<Sent> sent;
  std::string log;

private:
  void Log(char gesture, int paramIdx)
  {
    // A full gesture on parameter 0 reads "B0 E0 ".
    log += gesture;
    log += std::to_string(paramIdx);
    log += ' ';
  }

  // Filled only in the constructor, so pointers from Param stay valid for the delegate's lifetime.
  std::vector<std::unique_ptr<iplug::IParam>> mParams;
};
