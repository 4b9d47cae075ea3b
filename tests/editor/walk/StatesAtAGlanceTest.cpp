// Switches of the whole editor whose state a user reads at a glance: the chosen tab of a
// tab row and the Key/DAW toggle of an LFO oscillator.
#include <gtest/gtest.h>

#include "presets/ZentarilParamIds.h"
#include "editor/controls/HouseTabSwitch.h"
#include "editor/layout/ZentarilLayoutTags.h"
#include "framework/graphics/controls/IVToggleControl.h"
#include "tests/support/WholeEditor.h"

using namespace iplug::igraphics;

namespace
{
class StatesAtAGlance : public edtest::WholeEditor
{
protected:
  // The brightness of a tab's fill, left of its centred text.
  int Brightness(const HouseTabSwitch& tabs, int tab)
  {
    const IRECT r = tabs.TabRect(tab);
    const IColor c = ui->GetPixel(static_cast<int>(r.L) + 3, static_cast<int>(r.MH()));
    return (c.R + c.G + c.B) / 3;
  }
};
} // namespace

TEST_F(StatesAtAGlance, TheChosenTabStandsOutFromTheOthers)
{
  ShowPage("ST");
  for (int tag : {layouttags::kCtrlTagOversample, layouttags::kCtrlTagMaxVoices})
  {
    auto* tabs = dynamic_cast<HouseTabSwitch*>(ui->GetControlWithTag(tag));
    ASSERT_NE(tabs, nullptr) << tag;
    for (int chosen : {0, tabs->NTabs() - 1})
    {
      in.ClickCentre(tabs); // any tab, then the one wanted
      const IRECT r = tabs->TabRect(chosen);
      in.Click(r.MW(), r.MH());
      ASSERT_EQ(tabs->GetSelectedIdx(), chosen);
      in.Paint();
      for (int other = 0; other < tabs->NTabs(); ++other)
      {
        if (other != chosen)
        {
          EXPECT_GT(Brightness(*tabs, chosen) - Brightness(*tabs, other), 80)
            << tag << ": " << chosen << " vs " << other;
        }
      }
    }
  }
}

TEST_F(StatesAtAGlance, TheKeyDawToggleSaysWhichItIs)
{
  Change(OscParam(3, kOscIsLFO), 1.0);
  ShowPage("4");
  IVToggleControl* toggle = nullptr;
  for (IControl* c : Group("4"))
    if (auto* t = dynamic_cast<IVToggleControl*>(c); t && c->GetParamIdx() == OscParam(3, kOscKeyMode)) toggle = t;
  ASSERT_NE(toggle, nullptr);
  ASSERT_FALSE(toggle->IsHidden());
  const double before = plug.Value(OscParam(3, kOscKeyMode));
  for (int i = 0; i < 2; ++i)
  {
    in.Paint();
    const bool key = plug.Value(OscParam(3, kOscKeyMode)) >= 0.5;
    EXPECT_STREQ(toggle->GetValueStr(), key ? "Key" : "DAW");
    EXPECT_TRUE(toggle->GetStyle().showValue) << "the word is drawn";
    in.ClickCentre(toggle);
  }
  EXPECT_EQ(plug.Value(OscParam(3, kOscKeyMode)), before) << "two clicks, back where it was";
}
