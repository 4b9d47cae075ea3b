/*
 * Turns meter messages into three stored levels and paints them as bands between the slider's
 * background and its track. Incoming values are first limited to what the bands can show and then
 * compared with the stored ones, so a redraw is requested only when one of them differs.
 */
#include "editor/layout/BottomStripMasterFader.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/IGraphics.h"

using namespace iplug::igraphics;

// With -1 as the "On" index, StateBgColor returns the master colour before it asks about mute or
// LFO state.
MasterFader::MasterFader(const IRECT& bounds, int paramIdx, const IVStyle& style)
  : StripSlider(bounds, paramIdx, -1, -1, style)
{
}

void MasterFader::OnMsgFromDelegate(int msgTag, int dataSize, const void* data)
{
  if (!data) return;
  // Starting from the stored levels lets a message with the clip value alone leave the other two
  // as they were.
  float clip = mClip, comp = mComp, gainRed = mGainRed;
  if (msgTag == kMsgTagMeters && dataSize == 3 * static_cast<int>(sizeof(float)))
  {
    float values[3];
    std::memcpy(values, data, sizeof values);
    clip = values[0];
    comp = values[1];
    gainRed = values[2];
  }
  else if (msgTag == kMsgTagClip && dataSize == static_cast<int>(sizeof(float)))
  {
    std::memcpy(&clip, data, sizeof clip);
  }
  else
  {
    return;
  }
  // The idle handler sends every 20 ms: values already shown cost no frame, and a tail
  // fading below what the bands draw is already shown as nothing.
  clip = DrawnLevel(clip, 0.5f);
  comp = DrawnLevel(comp, 1.f);
  gainRed = DrawnLevel(gainRed, 1.f);
  if (clip == mClip && comp == mComp && gainRed == mGainRed) return;
  mClip = clip;
  mComp = comp;
  mGainRed = gainRed;
  SetDirty(false);
}

float MasterFader::DrawnLevel(float value, float scale)
{
  // Dividing by the scale afterwards keeps the result in the message's own unit. With scale 0.5, a
  // clip of 3 gives min(1.5, 1) / 0.5 = 2, which DrawWidget halves again to the full height.
  const float v = std::min(scale * value, 1.f);
  return v > kShown ? v / scale : 0.f;
}

void MasterFader::DrawWidget(IGraphics& g)
{
  static const IColor kCompColor = IColor::FromHSLA(0.287f, 0.5f, 0.5f, 0.75f);
  static const IColor kGainRedColor = IColor::FromHSLA(0.453f, 0.5f, 0.5f, 0.85f);
  static const IColor kClipColor = IColor::FromHSLA(0.953f, 0.5f, 0.5f, 0.85f);

  FillStateBackground(g);
  const IRECT& w = mWidgetBounds;
  const float r = GetRoundedCornerRadius(w);
  // The compressor rises from the bottom to at most 45 % of the height.
  if (const float c = std::min(mComp, 1.f); c > kShown)
    g.FillRoundRect(kCompColor, IRECT(w.L, w.B - w.H() * c * 0.45f, w.R, w.B), r, &mBlend);
  if (const float gr = std::min(mGainRed, 1.f); gr > kShown)
    g.FillRect(kGainRedColor, IRECT(w.R - 4.f, w.T, w.R, w.T + w.H() * gr), &mBlend);
  if (const float v = std::min(0.5f * mClip, 1.f); v > kShown)
    g.FillRoundRect(kClipColor, IRECT(w.L, w.T, w.R, w.T + w.H() * v), r, &mBlend);
  // Comes last so that the track, the handle and the position line stay visible over the meter
  // bands.
  DrawBandTrackAndPosition(g);
}
