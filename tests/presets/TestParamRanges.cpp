#include "TestParamRanges.h"

#include "core/ZentarilConfig.h"
#include "core/ZentarilParams.h"
#include "framework/plug/IPlugAPIBase.h"

std::array<PresetParamRange, kPresetNumParams> TestParamRanges()
{
  // A bare plug-in base holds the table without the engine, editor or files of a whole instance.
  iplug::IPlugAPIBase plug(MakeZentarilConfig());
  InitZentarilParams(plug);
  std::array<PresetParamRange, kPresetNumParams> r{};
  for (int i = 0; i < kPresetNumParams; ++i)
  {
    const iplug::IParam* p = plug.GetParam(i);
    r[static_cast<size_t>(i)] = PresetParamRange{p->GetDefault(), p->GetMin(), p->GetMax()};
  }
  return r;
}
