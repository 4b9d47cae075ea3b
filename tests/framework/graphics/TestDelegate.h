#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IEditorDelegate.h"
#include "framework/plug/IParam.h"

// A plug-in stand-in: a few parameters, and a log of what the controls sent.
class TestDelegate : public iplug::igraphics::IEditorDelegate
{
public:
  enum { kGain, kMode, kSwitch, kSteps, kNumParams };

  TestDelegate()
  {
    for (int i = 0; i < kNumParams; ++i)
      mParams.push_back(std::make_unique<iplug::IParam>());
    mParams[kGain]->InitDouble("Gain", 50.0, 0.0, 100.0, 0.1, "%");
    mParams[kMode]->InitEnum("Mode", 0, {"Sine", "Table", "Morph", "Space"});
    mParams[kSwitch]->InitBool("Switch", false);
    mParams[kSteps]->InitInt("Steps", 2, 1, 4);
  }

  void SendParameterValueFromUI(int paramIdx, double normalized) override
  {
    sent.push_back({paramIdx, normalized});
    if (iplug::IParam* p = Param(paramIdx))
      p->SetNormalized(normalized);
  }
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { log += "B" + std::to_string(paramIdx) + " "; }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { log += "E" + std::to_string(paramIdx) + " "; }
  const iplug::IParam* GetParam(int paramIdx) const override
  {
    return paramIdx >= 0 && paramIdx < kNumParams ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
  }
  int NParams() const override { return kNumParams; }

  iplug::IParam* Param(int idx)
  {
    return idx >= 0 && idx < kNumParams ? mParams[static_cast<size_t>(idx)].get() : nullptr;
  }

  struct Sent
  {
    int paramIdx;
    double normalized;
  };
  std::vector<Sent> sent;
  std::string log;

private:
  std::vector<std::unique_ptr<iplug::IParam>> mParams;
};
