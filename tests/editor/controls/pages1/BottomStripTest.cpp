#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editor/layout/BottomStrip.h"
#include "editor/layout/BottomStripMasterFader.h"
#include "editor/layout/BottomStripSlider.h"
#include "editor/style/HouseStyles.h"
#include "tests/editor/controls/pages1/Pages1Fixture.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
// The colours of the strip backgrounds, A R G B.
const IColor kMasterBg(89, 114, 93, 38);
const IColor kMutedBg(38, 153, 124, 50);
const IColor kOnBg(89, 153, 124, 50);
const IColor kLfoBg(38, 105, 43, 130);
const IColor kOffBg(38, 0, 0, 0);

bool Near(const IColor& a, const IColor& b, int tolerance = 2)
{
  return std::abs(a.A - b.A) <= tolerance && std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance &&
         std::abs(a.B - b.B) <= tolerance;
}
// A colour read back from the surface: faint colours lose precision to the surface's
// premultiplied 8-bit channels.
bool Drawn(const IColor& pixel, const IColor& colour)
{
  const int channel = 2 + 255 / std::max(colour.A, 1);
  return std::abs(pixel.A - colour.A) <= 2 && Near(pixel, IColor(pixel.A, colour.R, colour.G, colour.B), channel);
}

class BottomStrip : public EditorTest
{
protected:
  BottomStrip()
  {
    sliders = AttachBottomStrip(g, &*plug, styles, [this](int s) { opened.push_back(s); });
  }
  StripSlider* Slider(int s) const { return sliders[static_cast<size_t>(s)]; }
  MasterFader* Master() const { return static_cast<MasterFader*>(Slider(6)); }
  const IRECT& Widget(int s) const { return Slider(s)->GetWidgetBounds(); }
  // A point of the widget's background clear of the track, handle, band and badge.
  IColor BackgroundPixel(int s) const
  {
    const IRECT& w = Widget(s);
    return g.GetPixel(static_cast<int>(w.L + 7.f), static_cast<int>(w.T + 0.3f * w.H()));
  }
  // The track position of normalised value v.
  float TrackY(int s, float v) const
  {
    const IRECT& t = Slider(s)->GetTrackBounds();
    return t.B - v * t.H();
  }
  void SendMeters(int tag, int size, const void* data) { g.SendControlMsgFromDelegate(4, tag, size, data); }

  HouseStyles styles = MakeHouseStyles();
  StripSliders sliders{};
  std::vector<int> opened;
};
} // namespace

TEST_F(BottomStrip, SevenSlidersOnTheirParametersAndPlaces)
{
  ASSERT_EQ(g.NControls(), 7);
  for (int s = 0; s < 7; ++s)
  {
    SCOPED_TRACE(s);
    StripSlider* slider = Slider(s);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(g.GetControl(s), slider);
    const float cx = 64.f + 112.f * static_cast<float>(s);
    EXPECT_EQ(slider->GetRECT(), IRECT(cx - 28.f, 394.f, cx + 28.f, 575.f));
    EXPECT_STREQ(slider->GetGroup(), "BOT");
    EXPECT_EQ(slider->GetParamIdx(), s == 6 ? kMaster : kOsc1Level + s);
    EXPECT_EQ(slider->mOnParamIdx, s == 6 ? -1 : 54 + 44 * s);
    EXPECT_EQ(slider->mLfoParamIdx, s == 6 ? -1 : 55 + 44 * s);
    EXPECT_EQ(slider->GetTag(), s == 6 ? 4 : kNoTag);
    EXPECT_EQ(dynamic_cast<MasterFader*>(slider) != nullptr, s == 6);
    EXPECT_STREQ(slider->GetLabelStr(), "");
    EXPECT_FALSE(slider->mBandOn);
  }
  EXPECT_EQ(g.GetControlWithTag(4), Slider(6));
}

TEST_F(BottomStrip, PressingAndDraggingSetsTheLevel)
{
  const float x = Slider(2)->GetRECT().MW();
  g.OnMouseDown(x, TrackY(2, 0.75f), kLeft);
  EXPECT_NEAR(plug.Value(kOsc3Level), 75.0, 1e-4);
  g.OnMouseDrag(x, TrackY(2, 0.2f), 0.f, 10.f, kLeft);
  g.OnMouseUp(x, TrackY(2, 0.2f), kLeft);
  EXPECT_NEAR(plug.Value(kOsc3Level), 20.0, 1e-4);
  EXPECT_DOUBLE_EQ(plug.Value(kOsc2Level), 0.0);

  const float mx = Slider(6)->GetRECT().MW();
  Click(mx, TrackY(6, 1.f));
  EXPECT_DOUBLE_EQ(plug.Value(kMaster), 100.0);
  // The handle travels half its size short of the widget's ends.
  const IRECT& w = Widget(6);
  EXPECT_EQ(Slider(6)->GetTrackBounds(), IRECT(w.L, w.T + 5.5f, w.R, w.B - 5.5f));
}

TEST_F(BottomStrip, RightClickOpensTheStripPaneAndNothingElse)
{
  for (int s = 0; s < 7; ++s)
  {
    const double before = plug.Value(s == 6 ? kMaster : kOsc1Level + s);
    Click(Slider(s)->GetRECT().MW(), TrackY(s, 0.9f), kRight);
    EXPECT_DOUBLE_EQ(plug.Value(s == 6 ? kMaster : kOsc1Level + s), before);
  }
  EXPECT_EQ(opened, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(g.IsInTextEntry());
  EXPECT_FALSE(g.IsInPopupMenu());

  // Without a pane to open a right click does nothing at all.
  StripSlider* bare = new StripSlider(IRECT(0.f, 0.f, 56.f, 181.f), kOsc1Level, 54, 55, styles.kHouseStyle);
  g.AttachControl(bare);
  Click(28.f, 90.f, kRight);
  EXPECT_FALSE(MenuOpen());
  EXPECT_FALSE(g.IsInTextEntry());
}

TEST_F(BottomStrip, BackgroundShowsTheOscillatorState)
{
  struct Case
  {
    const char* what;
    bool on, lfo, muted;
    IColor colour;
  };
  const Case cases[] = {
    {"on", true, false, false, kOnBg},         {"on LFO", true, true, false, kLfoBg},
    {"off", false, false, false, kOffBg},      {"off LFO", false, true, false, kOffBg},
    {"muted", true, false, true, kMutedBg},    {"muted off", false, false, true, kMutedBg},
    {"muted LFO", true, true, true, kMutedBg},
  };
  const int s = 3;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    plug.Set(OscParam(s, kOscOn), c.on ? 1 : 0);
    plug.Set(OscParam(s, kOscIsLFO), c.lfo ? 1 : 0);
    plug->SetOscStripMute(s, c.muted);
    EXPECT_EQ(Slider(s)->StateBgColor(), c.colour);
    // The master keeps its own whatever oscillator 1 does.
    plug->SetOscStripMute(0, c.muted);
    EXPECT_EQ(Slider(6)->StateBgColor(), kMasterBg);
    Paint();
    EXPECT_TRUE(Drawn(BackgroundPixel(s), c.colour));
    EXPECT_TRUE(Drawn(BackgroundPixel(6), kMasterBg));
  }

  // A slider outside an editor has no plug-in to ask: it shows as on.
  StripSlider loose(IRECT(0.f, 0.f, 56.f, 181.f), kOsc1Level, 54, 55, styles.kHouseStyle);
  EXPECT_EQ(loose.StateBgColor(), kOnBg);
}

TEST_F(BottomStrip, PolarityBadgeFollowsTheFlipParameter)
{
  for (int s : {0, 4, 6})
  {
    SCOPED_TRACE(s);
    const IRECT& w = Widget(s);
    const int bx = static_cast<int>(w.L + 2.f), by = static_cast<int>(w.T + 12.f);
    for (bool flip : {false, true})
    {
      plug.Set(kMFlipBase + s, flip ? 1.0 : 0.0);
      Paint();
      const IColor badge = g.GetPixel(bx, by);
      // The badge is violet, far bluer than green; every background is the other way.
      EXPECT_EQ(badge.B > badge.G + 30, flip);
      EXPECT_EQ(Slider(s)->mIsFlipped(), flip);
    }
    plug.Set(kMFlipBase + s, 0.0);
  }
}

TEST_F(BottomStrip, HoverSwapsLabelForValue)
{
  g.EnableMouseOver(true);
  StripSlider* slider = Slider(1);
  Paint();
  g.OnMouseOver(slider->GetRECT().MW(), TrackY(1, 0.5f), IMouseMod());
  EXPECT_FALSE(slider->mShowLabel);
  EXPECT_TRUE(slider->mShowValue);
  EXPECT_TRUE(slider->IsDirty());
  Paint();
  g.OnMouseOver(5.f, 5.f, IMouseMod());
  EXPECT_TRUE(slider->mShowLabel);
  EXPECT_FALSE(slider->mShowValue);
  EXPECT_TRUE(slider->IsDirty());
  // With the empty strip label there is no label row, so neither text has a place.
  EXPECT_EQ(slider->GetLabelBounds().H(), 0.f);
}

TEST_F(BottomStrip, MasterFaderTakesOnlyWellFormedMeterMessages)
{
  const float meters[3] = {0.25f, 0.5f, 0.75f};
  const float clip = 1.5f;
  SendMeters(MasterFader::kMsgTagMeters, 12, meters);
  EXPECT_EQ(Master()->mClip, 0.25f);
  EXPECT_EQ(Master()->mComp, 0.5f);
  EXPECT_EQ(Master()->mGainRed, 0.75f);
  EXPECT_TRUE(Master()->IsDirty());
  Paint();

  // Wrong sizes, a missing buffer, an unknown message: nothing changes.
  SendMeters(MasterFader::kMsgTagMeters, 8, meters);
  SendMeters(MasterFader::kMsgTagMeters, 16, meters);
  SendMeters(MasterFader::kMsgTagMeters, 12, nullptr);
  SendMeters(MasterFader::kMsgTagClip, 12, meters);
  SendMeters(Zentaril::kMsgTagUserCCLearnt, 4, &clip);
  EXPECT_EQ(Master()->mClip, 0.25f);
  EXPECT_EQ(Master()->mComp, 0.5f);
  EXPECT_FALSE(Master()->IsDirty());
  // The values already shown cost no redraw.
  SendMeters(MasterFader::kMsgTagMeters, 12, meters);
  EXPECT_FALSE(Master()->IsDirty());

  SendMeters(MasterFader::kMsgTagClip, 4, &clip);
  EXPECT_EQ(Master()->mClip, 1.5f);
  EXPECT_EQ(Master()->mComp, 0.5f);
  EXPECT_EQ(Master()->mGainRed, 0.75f);
  EXPECT_EQ(Zentaril::kMsgTagMeter, MasterFader::kMsgTagMeters);
  Paint();

  // A tail fading below what the bands draw: the first tick clears them, the rest
  // change nothing on screen and draw nothing.
  const float fading[][3] = {{0.0009f, 0.0008f, 0.0007f}, {0.0004f, 0.0003f, 0.0002f}, {1e-6f, 1e-7f, 0.f}};
  SendMeters(MasterFader::kMsgTagMeters, 12, fading[0]);
  EXPECT_TRUE(Master()->IsDirty());
  Paint();
  for (int i = 1; i < 3; ++i)
  {
    SendMeters(MasterFader::kMsgTagMeters, 12, fading[i]);
    EXPECT_FALSE(Master()->IsDirty()) << i;
  }
}

TEST_F(BottomStrip, MetersDrawWhereTheyBelong)
{
  MasterFader* m = Master();
  const IRECT w = Widget(6);
  const int x = static_cast<int>(w.L + 8.f);
  const auto at = [&](float fromTop) { return g.GetPixel(x, static_cast<int>(w.T + fromTop * w.H())); };
  const auto greenest = [](const IColor& c) { return c.G > c.R + 40 && c.G > c.B + 40; };
  const auto clipRed = [](const IColor& c) { return c.B > c.G; }; // the master background has B < G

  // The compressor at full level stops at 45 % of the height; beyond 1 it is held there.
  for (float comp : {1.f, 3.f})
  {
    m->mComp = comp;
    Paint();
    EXPECT_TRUE(greenest(at(0.6f)));
    EXPECT_FALSE(greenest(at(0.5f)));
  }
  m->mComp = 0.0005f;
  Paint();
  EXPECT_TRUE(Drawn(at(0.95f), kMasterBg));
  m->mComp = 0.f;

  // Gain reduction: a 4-pixel bar down the right edge, as deep as the reduction.
  m->mGainRed = 1.f;
  Paint();
  const IColor bar = g.GetPixel(static_cast<int>(w.R - 2.f), static_cast<int>(w.B - 3.f));
  EXPECT_TRUE(bar.G > bar.R + 40 && bar.B > bar.R + 40);
  EXPECT_TRUE(Drawn(g.GetPixel(static_cast<int>(w.R - 6.f), static_cast<int>(w.B - 3.f)), kMasterBg));
  m->mGainRed = 0.f;

  // Clip: half the excess, falling from the top; 2 or more fills the whole height.
  m->mClip = 1.f;
  Paint();
  EXPECT_TRUE(clipRed(at(0.4f)));
  EXPECT_FALSE(clipRed(at(0.6f)));
  m->mClip = 2.f;
  Paint();
  EXPECT_TRUE(clipRed(at(0.97f)));
}

TEST_F(BottomStrip, IdleBandsFollowRouteScaleAndLevel)
{
  IControl* kept[7];
  for (int s = 0; s < 7; ++s) kept[s] = Slider(s);
  const int route = 40 + 1;
  struct Case
  {
    const char* what;
    double value, scale, level;
    float lo, hi, pos;
  };
  const Case cases[] = {
    {"centred", 0.5, 40.0, 0.25, 0.3f, 0.7f, 0.4f},
    {"negative scale runs down", 0.5, -40.0, 0.25, 0.3f, 0.7f, 0.6f},
    {"clipped at the top", 0.9, 40.0, 1.0, 0.7f, 1.0f, 1.0f},
    {"clipped at the bottom", 0.1, 100.0, 0.0, 0.0f, 0.6f, 0.0f},
    {"scale 0", 0.3, 0.0, 0.8, 0.3f, 0.3f, 0.3f},
  };
  ZentarilTestAccess::Live(*plug).modRouting[route].sourceMask = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Paint();
    Slider(1)->SetValue(c.value);
    ZentarilTestAccess::Live(*plug).stripModScale[1] = c.scale;
    ZentarilTestAccess::HeldRouteOut(*plug)[route] = static_cast<float>(c.level);
    RefreshStripModBands(*plug, kept);
    EXPECT_TRUE(Slider(1)->mBandOn);
    EXPECT_NEAR(Slider(1)->mBandLo, c.lo, 1e-6);
    EXPECT_NEAR(Slider(1)->mBandHi, c.hi, 1e-6);
    EXPECT_NEAR(Slider(1)->mBandPos, c.pos, 1e-6);
    EXPECT_TRUE(Slider(1)->IsDirty());
    // Unrouted strips stay without a band.
    EXPECT_FALSE(Slider(0)->mBandOn);
    EXPECT_FALSE(Slider(0)->IsDirty());
  }

  // Movements within 0.001 do not redraw; a law alone also routes the strip.
  Slider(1)->SetValue(0.5);
  ZentarilTestAccess::Live(*plug).stripModScale[1] = 40.0;
  ZentarilTestAccess::HeldRouteOut(*plug)[route] = 0.25f;
  RefreshStripModBands(*plug, kept);
  Paint();
  ZentarilTestAccess::HeldRouteOut(*plug)[route] = 0.252f; // the position moves 0.0008
  RefreshStripModBands(*plug, kept);
  EXPECT_FALSE(Slider(1)->IsDirty());
  EXPECT_NEAR(Slider(1)->mBandPos, 0.4f, 1e-6);
  ZentarilTestAccess::Live(*plug).modRouting[route] = ModRoute{0, 3, 0};
  ZentarilTestAccess::HeldRouteOut(*plug)[route] = 1.0f;
  RefreshStripModBands(*plug, kept);
  EXPECT_TRUE(Slider(1)->IsDirty());
  EXPECT_NEAR(Slider(1)->mBandPos, 0.7f, 1e-6);

  // The route loses its source and law: the band goes, once.
  ZentarilTestAccess::Live(*plug).modRouting[route] = ModRoute{};
  Paint();
  RefreshStripModBands(*plug, kept);
  EXPECT_FALSE(Slider(1)->mBandOn);
  EXPECT_EQ(Slider(1)->mBandLo, 0.f);
  EXPECT_EQ(Slider(1)->mBandPos, 0.f);
  EXPECT_TRUE(Slider(1)->IsDirty());
  Paint();
  RefreshStripModBands(*plug, kept);
  EXPECT_FALSE(Slider(1)->IsDirty());

  // Null entries and other controls are passed over.
  IControl* mixed[7] = {nullptr, g.GetPopupMenuControl(), nullptr, nullptr, nullptr, nullptr, Slider(6)};
  ZentarilTestAccess::Live(*plug).modRouting[46].law = 2;
  RefreshStripModBands(*plug, mixed);
  EXPECT_TRUE(Master()->mBandOn);
}

TEST_F(BottomStrip, BandAndLivePositionAreDrawn)
{
  StripSlider* slider = Slider(0);
  const IRECT w = Widget(0);
  // Inside the band's half-width (0.31 w) but clear of the 2-pixel track, and inside
  // the position line's half-length (0.39 w) but outside the band.
  const int inBand = static_cast<int>(w.MW() - 0.25f * w.W());
  const int lineOnly = static_cast<int>(w.MW() - 0.36f * w.W());
  Paint();
  const IColor plain = g.GetPixel(inBand, static_cast<int>(TrackY(0, 0.3f)));

  slider->SetValue(0.1);
  slider->mBandOn = true;
  slider->mBandLo = 0.2f;
  slider->mBandHi = 0.6f;
  slider->mBandPos = 0.5f;
  Paint();
  EXPECT_FALSE(Near(g.GetPixel(inBand, static_cast<int>(TrackY(0, 0.3f))), plain, 4));
  EXPECT_TRUE(Near(g.GetPixel(inBand, static_cast<int>(TrackY(0, 0.8f))), plain, 4));
  EXPECT_FALSE(Near(g.GetPixel(lineOnly, static_cast<int>(TrackY(0, 0.5f))), plain, 4));

  // A band of no width draws no rectangle, but the position line still shows.
  slider->mBandLo = slider->mBandHi = 0.4f;
  slider->mBandPos = 0.4f;
  Paint();
  EXPECT_TRUE(Near(g.GetPixel(inBand, static_cast<int>(TrackY(0, 0.3f))), plain, 4));
  EXPECT_FALSE(Near(g.GetPixel(lineOnly, static_cast<int>(TrackY(0, 0.4f))), plain, 4));
}
