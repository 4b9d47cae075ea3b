/*
 * Builds the row of strip sliders and their captions and feeds the sliders their modulation bands.
 * The sliders have to exist first, because each caption is built with the pointer of its slider.
 * RefreshStripModBands then pushes live values in, while mute and flip are read through callbacks
 * set on the sliders. One strip index s selects the bounds, parameters, live state and routing
 * entry throughout.
 */
#include "editor/layout/BottomStrip.h"

#include <string>

#include "core/Zentaril.h"
#include "presets/ZentarilParamIds.h"
#include "editor/layout/BottomStripCaption.h"
#include "editor/layout/BottomStripMasterFader.h"
#include "editor/layout/BottomStripSlider.h"
#include "editor/style/HouseStyles.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

using namespace iplug::igraphics;

StripSliders AttachBottomStrip(IGraphics& g, Zentaril* plug, const HouseStyles& styles,
                               std::function<void(int strip)> openStripPane, const char* group)
{
  StripSliders sliders{};
  for (int s = 0; s < bottomstrip::kNumStrips; ++s)
  {
    const IRECT bounds = bottomstrip::SliderRect(s);
    StripSlider* slider = nullptr;
    if (s == bottomstrip::kMasterStrip)
    {
      slider = new MasterFader(bounds, kMaster, styles.kHouseStyle);
      g.AttachControl(slider, bottomstrip::kMasterFaderTag, group);
    }
    else
    {
      // Adding s to kOsc1Level relies on the level parameters having consecutive ids in strip
      // order.
      slider = new StripSlider(bounds, kOsc1Level + s, OscParam(s, kOscOn), OscParam(s, kOscIsLFO), styles.kHouseStyle);
      g.AttachControl(slider, kNoTag, group);
    }
    // Set only when there is something to call, since an empty std::function throws when invoked.
    if (openStripPane) slider->mRightClickAction = [openStripPane, s] { openStripPane(s); };
    if (plug)
    {
      // The callbacks keep the raw plug pointer, so it has to outlive the sliders; s is copied, as
      // the loop variable is gone by the time they run.
      if (s != bottomstrip::kMasterStrip) slider->mIsMuted = [plug, s] { return plug->Live().oscStripMute[s] != 0; };
      slider->mIsFlipped = [plug, s] {
        const iplug::IParam* flip = plug->GetParam(kMFlipBase + s);
        return flip && flip->Value() >= 0.5;
      };
    }
    sliders[static_cast<size_t>(s)] = slider;
  }
  return sliders;
}

StripCaptions AttachStripCaptions(IGraphics& g, const StripSliders& sliders, const HouseStyles& styles,
                                  const char* group)
{
  StripCaptions captions{};
  for (int s = 0; s < bottomstrip::kNumStrips; ++s)
  {
    const std::string name = s == bottomstrip::kMasterStrip ? "Master" : "Osc" + std::to_string(s + 1);
    const IRECT slider = bottomstrip::SliderRect(s);
    captions[static_cast<size_t>(s)] =
      g.AttachControl(new StripCaption(IRECT(slider.L - 24.f, 579.f, slider.R + 24.f, 600.f), name,
                                       sliders[static_cast<size_t>(s)], styles.kText12),
                      kNoTag, group);
  }
  return captions;
}

void RefreshStripModBands(const Zentaril& plug, IControl* const (&sliders)[bottomstrip::kNumStrips])
{
  for (int s = 0; s < bottomstrip::kNumStrips; ++s)
  {
    // The cast yields null for an empty slot or another kind of control, and such strips are
    // skipped.
    auto* slider = dynamic_cast<StripSlider*>(sliders[s]);
    if (!slider) continue;
    const int route = ZentarilLiveState::kFirstStripRoute + s;
    const ModRoute& live = plug.Live().modRouting[route];
    slider->UpdateModBand(live.sourceMask != 0 || live.law != 0, plug.Live().stripModScale[s],
                          plug.RouteMetersOut()[route]);
  }
}
