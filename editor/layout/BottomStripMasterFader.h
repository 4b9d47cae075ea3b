#pragma once
#include "editor/layout/BottomStripSlider.h"

// The master level slider of the bottom strip. It also shows the meters of the
// section after the voice sum that the plug-in's idle handler sends: compressor level
// rising from the bottom, gain reduction as a bar down the right edge and soft-clip
// excess falling from the top. It keeps only the latest message.
class MasterFader : public StripSlider
{
public:
  // Three 32-bit floats: clip excess, compressor level, gain reduction.
  static constexpr int kMsgTagMeters = 0x634D4554; // "cMET"
  // One 32-bit float: clip excess.
  static constexpr int kMsgTagClip = 0x634C4950; // "cLIP"

  MasterFader(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IVStyle& style);
  ~MasterFader() override = default;

  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;
  void DrawWidget(iplug::igraphics::IGraphics& g) override;

  float mClip = 0.f;
  float mComp = 0.f;
  float mGainRed = 0.f;

private:
  // Below this share of the height a band draws nothing.
  static constexpr float kShown = 0.001f;
  // The value as the band draws it: limited to the full height, 0 when too small to show.
  static float DrawnLevel(float value, float scale);
};
