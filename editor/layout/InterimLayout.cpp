/*
 * Attaches a small fixed screen: a background, two lines of text and a row of two knobs and two
 * menu buttons. Fonts and the popup and text-entry helpers are set up before the controls that use
 * them. The graphics context owns what is attached, which is why no `new` here has a matching
 * delete.
 */
#include "editor/layout/InterimLayout.h"

#include "editor/layout/HouseStyles.h"
#include "editor/layout/LayoutGrid.h"
#include "editor/layout/ZentarilColors.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/controls/ITextControl.h"
#include "framework/graphics/controls/IVKnobControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"

using namespace iplug::igraphics;

namespace
{
// These numbers bind the controls straight to parameters, so they must follow any change in the
// parameter order.
constexpr int kParamMaster = 12;
constexpr int kParamOsc1 = 6;
constexpr int kParamOversample = 410;
constexpr int kParamSpdType = 398;
} // namespace

void SetupInterimLayout(IGraphics* g)
{
  if (!g)
    return;
  const HouseStyles styles = MakeHouseStyles();

  // The first argument is the name text styles ask for, the second the file that supplies the
  // glyphs: a style asking for "Roboto-Regular" is drawn with OrbitronLight.
  g->LoadFont("Roboto-Regular", "OrbitronLight.ttf");
  g->LoadFont("Roboto-Bold", "OrbitronMedium.ttf");
  g->LoadFont("Roboto-Mono", "RobotoMono-Light.ttf");
  g->EnableMouseOver(true);
  g->AttachBackground("Zentaril.png");
  g->AttachPopupMenuControl(styles.kText12);
  g->AttachTextEntryControl();

  g->AttachControl(new ITextControl(zgrid::GridBox(400.f, 30.f, 0.f, zgrid::yr0), "ZENTARIL", styles.kTitleText,
                                    COLOR_TRANSPARENT));
  g->AttachControl(new ITextControl(zgrid::GridBox(400.f, 20.f, 0.f, zgrid::yr2), "FM/AM Cosmic synthesizer",
                                    styles.kText12, COLOR_TRANSPARENT));

  // One demo row across the middle of the editor.
  const float pitch = 150.f;
  const IVStyle& knobStyle = styles.kHouseStyle;
  // The row has columns 0 to 3, whose midpoint is 1.5; adding a column means changing that value
  // in all four calls to keep the row centred.
  g->AttachControl(new IVKnobControl(zgrid::GridBox(90.f, 110.f, zgrid::ColumnOffset(0, 1.5f, pitch), zgrid::yr7),
                                     kParamMaster, "Master", knobStyle, true));
  g->AttachControl(new IVKnobControl(zgrid::GridBox(90.f, 110.f, zgrid::ColumnOffset(1, 1.5f, pitch), zgrid::yr7),
                                     kParamOsc1, "Osc1", ZentarilColors::Tinted(knobStyle, ZentarilColors::kCyan),
                                     true));
  g->AttachControl(new IVMenuButtonControl(
    zgrid::GridBox(120.f, 50.f, zgrid::ColumnOffset(2, 1.5f, pitch), zgrid::yr7), kParamOversample, "Oversample",
    styles.kMenuStyle));
  g->AttachControl(new IVMenuButtonControl(
    zgrid::GridBox(120.f, 50.f, zgrid::ColumnOffset(3, 1.5f, pitch), zgrid::yr7), kParamSpdType, "Spd Type",
    styles.kMenuStyle));
}
