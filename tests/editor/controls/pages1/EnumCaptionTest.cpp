/*
 * Clicks a SpaceEnumCaption in an off-screen editor and checks its menu, its text and the
 * parameter behind it. A set bit in the mask disables the value of that number, and the mask is
 * consulted both when the menu is built and when an item is chosen. The text catches up with the
 * parameter at a draw, so the tests paint before reading it.
 */
#include <string>
#include <vector>

#include "editor/controls/EnumCaption.h"
#include "tests/editor/controls/pages1/Pages1Fixture.h"

using namespace iplug::igraphics;

namespace
{
constexpr int kOsc = 1;
const int kCurve = OscParam(kOsc, kOscSpaceCurve);
const IRECT kCaptionRect(106.f, 184.5f, 246.f, 205.5f);
// Indexed by parameter value: value 3 is Speed.
const char* const kCurveNames[] = {"Longitude", "Latitude", "Distance", "Speed", "Declination", "Magnitude"};

class EnumCaption : public EditorTest
{
protected:
  SpaceEnumCaption* Attach(SpaceEnumCaption::DisabledMaskFunc mask, bool hideDisabled = false)
  {
    return static_cast<SpaceEnumCaption*>(g.AttachControl(
      new SpaceEnumCaption(kCaptionRect, IText(14.f, COLOR_WHITE), kCurve, &*plug, std::move(mask), hideDisabled)));
  }
  void OpenMenu() { Click(kCaptionRect.MW(), kCaptionRect.MH()); }

  // One menu row reduced to what the tests compare; the defaulted equality lets whole menus be
  // compared as vectors.
  struct Entry
  {
    std::string text;
    bool enabled;
    bool checked;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> Entries(const SpaceEnumCaption& caption) const
  {
    std::vector<Entry> out;
    const IPopupMenu& menu = caption.Menu();
    for (int i = 0; i < menu.NItems(); ++i)
      out.push_back({menu.GetItemText(i), menu.GetItem(i)->GetEnabled(), menu.GetItem(i)->GetChecked()});
    return out;
  }
  double Curve() const { return plug.Value(kCurve); }
};
} // namespace

TEST_F(EnumCaption, MenuListsEveryValueWithTheMaskedOnesDisabled)
{
  struct Case
  {
    const char* what;
    SpaceEnumCaption::DisabledMaskFunc mask;
    bool hide;
    std::vector<int> values;
    std::vector<bool> enabled;
  };
  // Mask 62 is binary 111110 and leaves value 0 alone; 60 is 111100 and leaves 0 and 1. With
  // hiding on, mask 60 removes the rows of 2 to 5, so the current value 3 has no row and nothing
  // is checked.
  const Case cases[] = {
    {"Ascendant without asteroid",
     [] { return 62u; },
     false,
     {0, 1, 2, 3, 4, 5},
     {true, false, false, false, false, false}},
    {"latitude allowed", [] { return 60u; }, false, {0, 1, 2, 3, 4, 5}, {true, true, false, false, false, false}},
    {"no mask function", nullptr, false, {0, 1, 2, 3, 4, 5}, {true, true, true, true, true, true}},
    {"bits above the values",
     [] { return 0xFFFFFFC0u; },
     false,
     {0, 1, 2, 3, 4, 5},
     {true, true, true, true, true, true}},
    {"hidden", [] { return 60u; }, true, {0, 1}, {true, true}},
  };
  plug.Set(kCurve, 3); // the current value, disabled in the masked cases
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SpaceEnumCaption* caption = Attach(c.mask, c.hide);
    OpenMenu();
    ASSERT_TRUE(MenuOpen());
    EXPECT_EQ(caption->mItemValues, c.values);
    std::vector<Entry> expected;
    for (size_t i = 0; i < c.values.size(); ++i)
      expected.push_back({kCurveNames[c.values[i]], c.enabled[i], c.values[i] == 3});
    EXPECT_EQ(Entries(*caption), expected);
    g.GetPopupMenuControl()->Dismiss();
    EXPECT_EQ(Curve(), 3.0);
  }
}

TEST_F(EnumCaption, ChoosingAValueEditsTheParameterAndTheText)
{
  SpaceEnumCaption* caption = Attach([] { return 60u; });
  Paint();
  EXPECT_STREQ(caption->GetStr(), "Longitude");

  OpenMenu();
  ChooseMenuItem(1);
  EXPECT_FALSE(MenuOpen());
  EXPECT_EQ(Curve(), 1.0);
  EXPECT_TRUE(caption->IsDirty());
  Paint();
  EXPECT_STREQ(caption->GetStr(), "Latitude");

  // Reopening marks the new value; the menu is rebuilt, not appended to.
  OpenMenu();
  EXPECT_EQ(caption->Menu().NItems(), 6);
  EXPECT_TRUE(caption->Menu().IsItemChecked(1));
  EXPECT_FALSE(caption->Menu().IsItemChecked(0));
  g.GetPopupMenuControl()->Dismiss();

  // A value set elsewhere shows at the next draw.
  plug.Set(kCurve, 4);
  Paint();
  EXPECT_STREQ(caption->GetStr(), "Declination");
}

TEST_F(EnumCaption, RefusedChoicesChangeNothing)
{
  // Captured by reference, so the answer can change while a menu is open.
  uint32_t mask = 0;
  SpaceEnumCaption* caption = Attach([&mask] { return mask; });

  // A disabled entry cannot be clicked in the menu.
  mask = 62;
  OpenMenu();
  ChooseMenuItem(2);
  EXPECT_EQ(Curve(), 0.0);
  // A menu still open would take the click that the next OpenMenu means for the caption.
  if (MenuOpen()) g.GetPopupMenuControl()->Dismiss();

  // The mask is asked again at the choice: an entry disabled while the menu was open.
  mask = 0;
  OpenMenu();
  mask = 1u << 2;
  ChooseMenuItem(2);
  EXPECT_EQ(Curve(), 0.0);

  // Dismissed, no chosen item, or an index past the items.
  mask = 0;
  caption->OnPopupMenuSelection(nullptr, 0);
  // Built without being opened, so that indices no click could produce can be passed in. With six
  // items, 5 is the last valid index and 6 the first past the end.
  IPopupMenu& menu = caption->BuildMenu();
  for (int chosen : {-1, 6, 100})
  {
    menu.SetChosenItemIdx(chosen);
    caption->OnPopupMenuSelection(&menu, 0);
  }
  EXPECT_EQ(Curve(), 0.0);

  // The same call with a valid index does edit the parameter, so the refusals above came from the
  // index.
  menu.SetChosenItemIdx(5);
  caption->OnPopupMenuSelection(&menu, 0);
  EXPECT_EQ(Curve(), 5.0);
}
