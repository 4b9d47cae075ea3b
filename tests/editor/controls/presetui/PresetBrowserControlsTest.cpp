#include "tests/editor/controls/presetui/PresetUiFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <cstdio>

#include "editor/controls/PresetBrowserControls.h"
#include "editor/controls/SlotButtons.h"
#include "editor/style/LayoutGrid.h"

using namespace iplug::igraphics;

namespace
{
// Tags 6..26: the browser column and the arrows.
constexpr int kBrowseTags[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};

class PresetBrowse : public PresetUiEditor
{
protected:
  PresetBrowse()
  {
    root = ZentarilPresetDir();
    // Presets tell themselves apart by "AM Master". Keys/Big holds twelve presets,
    // Pads two folders, Solo no folder at all.
    for (int i = 1; i <= 12; ++i)
    {
      char name[32];
      std::snprintf(name, sizeof name, "Keys/Big/%02d.zenp", i);
      Preset(name, 100 + i);
    }
    Preset("Pads/Cold/c.zenp", 13);
    Preset("Pads/Warm/a.zenp", 11);
    Preset("Pads/Warm/b.ZENP", 12);
    ZentarilMakeFolders(root + "Solo");

    load = static_cast<LoadButton*>(ui->AttachControl(
      new LoadButton(zgrid::GridBox(42.f, 21.f, 92.f - zgrid::cx, zgrid::yr2), &*plug, styles.kButtonStyle),
      kCtrlTagLoadButton, "M"));
    AttachPresetBrowserColumn(*ui, &*plug, styles);
    RefreshPresetBrowseControlsInEditor(*plug);
  }

  void Preset(const std::string& relative, int tag)
  {
    const std::string path = root + relative;
    ZentarilMakeFolders(ZentarilParentDir(path));
    ZentarilPreset record;
    record.params[kAMMaster] = tag;
    ASSERT_TRUE(SaveZentarilPresetJson(path.c_str(), record, ""));
  }
  double Loaded() const { return plug.Value(kAMMaster); }
  const PresetBrowseState& State() const { return plug->PresetBrowse().State(); }

  // Opens a drop-down and answers with the texts of its menu.
  std::vector<std::string> OpenDropDown(int tag)
  {
    ClickTag(tag);
    std::vector<std::string> texts;
    if (!Popup().IsActive()) return texts;
    IPopupMenu& menu = static_cast<BrowseDropDown*>(ui->GetControlWithTag(tag))->Menu();
    for (int i = 0; i < menu.NItems(); ++i) texts.push_back(menu.GetItemText(i));
    return texts;
  }
  // Tags among 6..26 that are shown.
  std::vector<int> ShownTags() const
  {
    std::vector<int> shown;
    for (int tag : kBrowseTags)
      if (!Hidden(tag)) shown.push_back(tag);
    return shown;
  }

  std::string root;
  LoadButton* load = nullptr;
};

using Tags = std::vector<int>;
using Names = std::vector<std::string>;
} // namespace

TEST_F(PresetBrowse, ColumnStandsOnTheMainPageGrid)
{
  struct Case
  {
    int tag;
    IRECT rect;
  };
  const Case cases[] = {
    {6, {15.f, 85.5f, 225.f, 106.5f}},  {11, {15.5f, 113.f, 40.75f, 133.f}}, {18, {199.25f, 113.f, 224.5f, 133.f}},
    {7, {15.f, 135.5f, 225.f, 156.5f}}, {19, {15.5f, 163.f, 40.75f, 183.f}}, {26, {199.25f, 163.f, 224.5f, 183.f}},
    {8, {15.f, 185.5f, 225.f, 206.5f}}, {9, {127.f, 58.5f, 169.f, 79.5f}},   {10, {183.f, 58.5f, 225.f, 79.5f}},
  };
  for (const Case& c : cases)
  {
    const IControl* control = ui->GetControlWithTag(c.tag);
    ASSERT_NE(control, nullptr) << c.tag;
    const IRECT& r = control->GetRECT();
    EXPECT_FLOAT_EQ(r.L, c.rect.L) << c.tag;
    EXPECT_FLOAT_EQ(r.T, c.rect.T) << c.tag;
    EXPECT_FLOAT_EQ(r.R, c.rect.R) << c.tag;
    EXPECT_FLOAT_EQ(r.B, c.rect.B) << c.tag;
    EXPECT_STREQ(control->GetGroup(), "M");
  }
  // Attach order: top drop-down, "A".."H", folder drop-down, "1".."8", preset drop-down, arrows.
  const int first = ui->GetControlIdx(ui->GetControlWithTag(6));
  const int order[] = {6, 11, 12, 13, 14, 15, 16, 17, 18, 7, 19, 20, 21, 22, 23, 24, 25, 26, 8, 9, 10};
  for (int i = 0; i < 21; ++i) EXPECT_EQ(ui->GetControlIdx(ui->GetControlWithTag(order[i])), first + i) << order[i];
}

TEST_F(PresetBrowse, LoadOpensAtTheFirstPresetAndClosesAgain)
{
  EXPECT_EQ(ShownTags(), Tags{});
  EXPECT_FALSE(AccentShown(kCtrlTagLoadButton));
  const double before = Loaded();

  ClickTag(kCtrlTagLoadButton);
  ASSERT_TRUE(State().browsing);
  EXPECT_EQ(load->GetValue(), 0.0);
  EXPECT_EQ(Loaded(), before); // opening positions without loading
  EXPECT_EQ(plug->PresetBrowse().PresetNameAt(State().presetIndex), "01");
  // One folder, twelve presets: quick button "A" and "1".."8".
  EXPECT_EQ(ShownTags(), (Tags{6, 7, 8, 9, 10, 11, 19, 20, 21, 22, 23, 24, 25, 26}));
  EXPECT_TRUE(AccentShown(kCtrlTagLoadButton));

  ClickTag(kCtrlTagLoadButton);
  EXPECT_FALSE(State().browsing);
  EXPECT_EQ(ShownTags(), Tags{});
  EXPECT_FALSE(AccentShown(kCtrlTagLoadButton));
}

TEST_F(PresetBrowse, RightPressOnLoadOnlyOffersReveal)
{
  ClickTag(kCtrlTagLoadButton, true);
  ASSERT_TRUE(Popup().IsActive());
  ASSERT_EQ(load->Menu().NItems(), 1);
  EXPECT_STREQ(load->Menu().GetItemText(0), "Reveal Preset Location");
  EXPECT_FALSE(State().browsing);
  Type(kVK_ESCAPE);
  EXPECT_FALSE(State().browsing);
}

TEST_F(PresetBrowse, RevealWithoutAnyOpenerSaysWhatToInstall)
{
  std::vector<std::string> notices;
  plug->Hooks().showNotice = [&](const std::string& heading, const std::string& text) {
    notices.push_back(heading + ": " + text);
  };
  const char* path = std::getenv("PATH");
  const std::string previous = path ? path : "";
  setenv("PATH", "/nonexistent", 1);
  ClickTag(kCtrlTagLoadButton, true);
  ASSERT_TRUE(Popup().IsActive());
  ChooseItem(0);
  setenv("PATH", previous.c_str(), 1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("xdg-utils"), std::string::npos) << notices[0];
}

TEST_F(PresetBrowse, QuickButtonsReachTheFirstEightAndCarryTheAccent)
{
  ClickTag(kCtrlTagLoadButton);
  ClickTag(kCtrlTagPresetQuickFirst + 2); // "3"
  EXPECT_EQ(Loaded(), 103.0);
  EXPECT_EQ(State().presetIndex, 2);
  ClickTag(kCtrlTagPresetQuickFirst + 7, true); // a right press acts as a press: "8"
  EXPECT_EQ(Loaded(), 108.0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AccentShown(kCtrlTagPresetQuickFirst + i), i == 7) << i;
  EXPECT_TRUE(AccentShown(kCtrlTagFolderQuickFirst));

  // Presets 9 to 12 only through the drop-down; then no quick button is marked.
  const Names names = OpenDropDown(kCtrlTagBrowsePreset);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[11], "12");
  ChooseItem(10);
  EXPECT_EQ(Loaded(), 111.0);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(AccentShown(kCtrlTagPresetQuickFirst + i)) << i;
}

TEST_F(PresetBrowse, DropDownsChooseTopFolderFolderAndPreset)
{
  ClickTag(kCtrlTagLoadButton);
  EXPECT_EQ(OpenDropDown(kCtrlTagBrowseTop), (Names{"Keys", "Pads", "Solo"}));
  ChooseItem(1); // "Pads": its first folder, and that folder's first preset, load
  EXPECT_EQ(plug->PresetBrowse().FolderNameAt(State().folderIndex), "Cold");
  EXPECT_EQ(Loaded(), 13.0);
  EXPECT_EQ(ShownTags(), (Tags{6, 7, 8, 9, 10, 11, 12, 19}));

  EXPECT_EQ(OpenDropDown(kCtrlTagBrowseFolder), (Names{"Cold", "Warm"}));
  ChooseItem(1);
  EXPECT_EQ(Loaded(), 11.0);
  EXPECT_EQ(OpenDropDown(kCtrlTagBrowsePreset), (Names{"a", "b"})); // extension dropped in any case
  ChooseItem(1);
  EXPECT_EQ(Loaded(), 12.0);

  // Each drop-down opens on the current entry.
  for (const auto& [tag, current] :
       {std::pair{kCtrlTagBrowseTop, 1}, {kCtrlTagBrowseFolder, 1}, {kCtrlTagBrowsePreset, 1}})
  {
    OpenDropDown(tag);
    EXPECT_EQ(Popup().GetCurrentItem(0), current) << tag;
    Type(kVK_ESCAPE);
  }

  // A dismissed menu changes nothing.
  OpenDropDown(kCtrlTagBrowseFolder);
  Type(kVK_ESCAPE);
  EXPECT_EQ(Loaded(), 12.0);
  EXPECT_EQ(plug->PresetBrowse().FolderNameAt(State().folderIndex), "Warm");

  // A top folder without folders: the folder drop-down opens no menu.
  OpenDropDown(kCtrlTagBrowseTop);
  ChooseItem(2);
  EXPECT_EQ(OpenDropDown(kCtrlTagBrowseFolder), Names{});
  EXPECT_FALSE(Popup().IsActive());
  EXPECT_EQ(Loaded(), 12.0);
}

TEST_F(PresetBrowse, ArrowsStepAcrossFoldersAndWrap)
{
  ClickTag(kCtrlTagLoadButton);
  OpenDropDown(kCtrlTagBrowseTop);
  ChooseItem(1); // Pads/Cold/c
  struct Step
  {
    int tag;
    bool right;
    double loaded;
  };
  const Step steps[] = {
    {kCtrlTagBrowseNext, false, 11.0}, // on into Warm
    {kCtrlTagBrowseNext, false, 12.0},
    {kCtrlTagBrowseNext, true, 13.0},  // past the last folder: back to Cold; a right press steps too
    {kCtrlTagBrowsePrev, false, 12.0}, // back past the first: Warm's last
  };
  for (const Step& s : steps)
  {
    ClickTag(s.tag, s.right);
    EXPECT_EQ(Loaded(), s.loaded) << s.tag;
    EXPECT_EQ(ui->GetControlWithTag(s.tag)->GetValue(), 0.0);
  }
}

TEST_F(PresetBrowse, DropDownDrawsTheSelectedName)
{
  BrowseDropDown* top = static_cast<BrowseDropDown*>(ui->GetControlWithTag(kCtrlTagBrowseTop));
  ClickTag(kCtrlTagLoadButton);
  ui->PaintAll();
  // Somewhere across the middle line the white name covers the dark fill.
  const IRECT r = top->GetRECT();
  int bright = 0;
  for (int x = static_cast<int>(r.L) + 2; x < static_cast<int>(r.R) - 2; ++x)
    bright += ui->GetPixel(x, static_cast<int>(r.MH())).G > 150 ? 1 : 0;
  EXPECT_GT(bright, 0);

  // Without a plug-in only the box is drawn, and a press does nothing.
  auto* orphan = static_cast<BrowseDropDown*>(
    ui->AttachControl(new BrowseDropDown(IRECT(300, 400, 510, 421), kBrowseLevelTop, nullptr)));
  EXPECT_TRUE(orphan->IsHidden()); // hides itself when built
  orphan->Hide(false);
  Click(405, 410);
  EXPECT_FALSE(Popup().IsActive());
  ui->PaintAll();
  for (int x = 303; x < 507; ++x) EXPECT_LT(ui->GetPixel(x, 410).G, 150) << x;
}
