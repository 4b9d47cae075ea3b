/*
 * Supplies a simple main page, a subtitle above one row of four controls, for a frame in which no
 * main page builder was registered.
 */
#include "editor/layout/ZentarilLayoutStandIns.h"

#include "presets/ZentarilParamIds.h"
#include "editor/layout/EditorFrame.h"
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/layout/PageGroups.h"
#include "editor/style/ZentarilColors.h"
#include "framework/graphics/controls/ITextControl.h"
#include "framework/graphics/controls/IVKnobControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"

using namespace iplug::igraphics;

void BuildStandInMainPage(PageBuildContext& ctx)
{
  const HouseStyles& styles = ctx.styles;
  ctx.Attach(new ITextControl(zgrid::GridBox(400.f, 20.f, 0.f, zgrid::yr3), "FM/AM Cosmic synthesizer", styles.kText12,
                              COLOR_TRANSPARENT));

  const float pitch = 150.f;
  const auto box = [pitch](int column, float w, float h) {
    // Centring on index 1.5 makes four columns symmetric: offsets are -225, -75, 75 and 225. All
    // boxes share the vertical centre 294, so the 110 high knobs and the 50 high menus line up at
    // their middles.
    return zgrid::GridBox(w, h, zgrid::ColumnOffset(column, 1.5f, pitch), zgrid::yr7);
  };
  ctx.Attach(new IVKnobControl(box(0, 90.f, 110.f), kMaster, "Master", styles.kHouseStyle, true));
  ctx.Attach(new IVKnobControl(box(1, 90.f, 110.f), kOsc1Level, "Osc1",
                               ZentarilColors::Tinted(styles.kHouseStyle, ZentarilColors::kClrDyn), true));
  ctx.Attach(new IVMenuButtonControl(box(2, 120.f, 50.f), kOversample, "Oversample", styles.kMenuStyle));
  ctx.Attach(new IVMenuButtonControl(box(3, 120.f, 50.f), kSpdType, "Spd Type", styles.kMenuStyle));
}

void RegisterStandInPages(EditorFrame& frame)
{
  // A builder that is already registered wins, so this has to run after the page registrations.
  if (!frame.FindPageBuilder(kPageMain)) frame.SetPageBuilder(kPageMain, BuildStandInMainPage);
}
