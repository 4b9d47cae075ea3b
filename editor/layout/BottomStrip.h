#pragma once
#include <array>
#include <functional>

#include "framework/graphics/IRECT.h"

namespace iplug::igraphics
{
class IControl;
class IGraphics;
} // namespace iplug::igraphics
class Zentaril;
class StripSlider;
struct HouseStyles;

// The bottom strip: six oscillator level sliders ("Osc1".."Osc6") and the master fader,
// shown under every page.
namespace bottomstrip
{
inline constexpr int kNumStrips = 7;
inline constexpr int kMasterStrip = 6;
inline constexpr int kMasterFaderTag = 4;
inline constexpr const char* kGroup = "BOT";

// Strip s (0..6): 56 x 181, centres 112 apart from x 64, bottom edge 25 above the
// editor's bottom.
constexpr iplug::igraphics::IRECT SliderRect(int s)
{
  const float dx = 112.f * static_cast<float>(s - 3);
  return {372.f + dx, 394.f, 428.f + dx, 575.f};
}
} // namespace bottomstrip

using StripSliders = std::array<StripSlider*, bottomstrip::kNumStrips>;
using StripCaptions = std::array<iplug::igraphics::IControl*, bottomstrip::kNumStrips>;

// Attaches the seven strip sliders to `g` in group `group` (the master fader with tag 4)
// and gives each its functions: a right click calls openStripPane(s), the mute flag of
// oscillator s and the "MFlip" parameter of strip s decide the muted look and the
// polarity badge. Without a plug-in the sliders get no mute or polarity function.
// Returns the sliders, index 6 the master fader, for the plug-in's bookkeeping.
StripSliders AttachBottomStrip(iplug::igraphics::IGraphics& g, Zentaril* plug, const HouseStyles& styles,
                               std::function<void(int strip)> openStripPane, const char* group = bottomstrip::kGroup);

// Attaches a caption under each slider ("Osc1".."Osc6", "Master"; the level while the
// slider is hovered or dragged) in group `group`. With the captions registered the frame
// re-places the strip for every page.
StripCaptions AttachStripCaptions(iplug::igraphics::IGraphics& g, const StripSliders& sliders,
                                  const HouseStyles& styles, const char* group = bottomstrip::kGroup);

// The idle handler's pass over the strips' modulation bands: for every entry that is a
// StripSlider, the band of route 40 + s from the live route, the strip's modulation
// scale and the route's held output level. Null entries and other controls are skipped.
void RefreshStripModBands(const Zentaril& plug, iplug::igraphics::IControl* const (&sliders)[bottomstrip::kNumStrips]);
