/*
 * Tests browsing the preset tree against real files in a temporary home folder. A test writes
 * small presets that differ in one parameter, drives the browser, and reads that parameter back
 * from the fake host to see which file was loaded. Positions come from the browser's state, and
 * what the editor would show comes from the host's log of control updates. The tree is addressed
 * as top folder, folder and preset, and the expected orders rest on sorting that ignores case.
 * Entering a path only sets the position, while selecting or stepping loads.
 */
#include "DX7SyxFixtures.h"
#include "FakePresetHost.h"
#include "TestFiles.h"

#include "presets/PresetBrowser.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "presets/PresetTreeScan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
constexpr int kTagParam = 37; // a plain 0..100 parameter that tells the presets apart

// Member order matters: HOME must point at the temporary folder before the preset code uses it,
// and each preset object takes a reference to the one declared above it. Destruction runs in
// reverse, so HOME is restored before the temporary folder object goes.
struct BrowserFixture : ::testing::Test
{
  TempFolder temp;
  ScopedHome home{temp.Path()};
  FakePresetHost host;
  PresetSlots slots{host};
  PresetFiles files{slots};
  PresetBrowser browser{files};
  std::string root;

  void SetUp() override
  {
    // Connecting the slots lets applied parameters reach the mirror call, as they would in the
    // plug-in.
    host.slots = &slots;
    slots.SetSlotsLive(true);
    EnsureZentarilPresetDir();
    root = ZentarilPresetDir();
    // The directory comes with a trailing slash. It is removed so that tests can append
    // "/Pads/..." and compare whole paths.
    root.pop_back();
  }

  // A preset file whose tag parameter holds tag; folders along the way are made.
  void Preset(const std::string& relative, int tag)
  {
    const std::string path = root + "/" + relative;
    ZentarilMakeFolders(ZentarilParentDir(path));
    ZentarilPreset record;
    record.params[kTagParam] = tag;
    // A failed assertion leaves only this helper, and the calling test carries on with the file
    // missing.
    ASSERT_TRUE(SaveZentarilPresetJson(path.c_str(), record, ""));
  }

  // The names are chosen to test the order: Cold (3) comes before Warm, and in Warm a (1) comes
  // before B (2), which a plain byte comparison would reverse.
  void WarmAndCold()
  {
    Preset("Pads/Warm/a.zenp", 1);
    Preset("Pads/Warm/B.zenp", 2);
    Preset("Pads/Cold/c.zenp", 3);
  }

  // Values pass through the host's clamp on loading, so tags have to stay within 0..100 to come
  // back unchanged.
  int Loaded() const { return static_cast<int>(host.params[kTagParam]); }
};
} // namespace

// Warm is folder 1 because Cold sorts first. The empty `appliedParams` shows that nothing was
// loaded, though the controls were already updated.
TEST_F(BrowserFixture, EnterPositionsWithoutLoading)
{
  WarmAndCold();
  browser.EnterPresetBrowse((root + "/Pads/Warm/a.zenp").c_str());
  const PresetBrowseState& s = browser.State();
  ASSERT_TRUE(s.browsing);
  EXPECT_EQ(browser.TopFolderNameAt(s.topIndex), "Pads");
  ASSERT_EQ(browser.CountAt(EBrowseLevel::folder), 2);
  EXPECT_EQ(browser.FolderNameAt(0), "Cold");
  EXPECT_EQ(browser.FolderNameAt(1), "Warm");
  EXPECT_EQ(s.folderIndex, 1);
  EXPECT_EQ(browser.PresetNameAt(0), "a");
  EXPECT_EQ(browser.PresetNameAt(1), "B");
  EXPECT_EQ(s.presetIndex, 0);
  EXPECT_TRUE(host.appliedParams.empty());
  ASSERT_FALSE(host.browseUI.empty());
  EXPECT_TRUE(host.browseUI.back().shown);
  EXPECT_EQ(host.browseUI.back().folderButtons, 2);
  EXPECT_EQ(host.browseUI.back().presetButtons, 2);
}

TEST_F(BrowserFixture, SeparatorsAreNormalised)
{
  WarmAndCold();
  // Doubled slashes, backslashes and a trailing slash must all lead to B at index 1. Leaving first
  // makes sure the position comes from this path and not from the previous round.
  for (const std::string& path : {root + "//Pads\\Warm//B.zenp", root + "\\Pads\\Warm\\B.zenp/"})
  {
    browser.ExitPresetBrowse();
    browser.EnterPresetBrowse(path.c_str());
    EXPECT_TRUE(browser.IsBrowsing()) << path;
    EXPECT_EQ(browser.State().presetIndex, 1) << path;
  }
}

TEST_F(BrowserFixture, SteppingCrossesFoldersOfTheTopFolder)
{
  WarmAndCold();
  Preset("Other/Deep/z.zenp", 9);
  browser.EnterPresetBrowse((root + "/Pads/Warm/a.zenp").c_str());
  // From a, forward gives B, then leaves Warm and wraps round to c in Cold, then returns to a.
  // Backward retraces this: c, then B as the last preset of Warm, then a. Tag 9 does not turn up,
  // because stepping stays inside Pads.
  const int sequence[] = {+1, +1, +1, -1, -1, -1};
  const int expected[] = {2, 3, 1, 3, 2, 1}; // B, c (Cold), a, c, B, a
  for (size_t i = 0; i < std::size(sequence); ++i)
  {
    browser.StepPreset(sequence[i]);
    EXPECT_EQ(Loaded(), expected[i]) << "step " << i;
  }
  EXPECT_EQ(browser.FolderNameAt(browser.State().folderIndex), "Warm");
}

TEST_F(BrowserFixture, SteppingWrapsWhenOnlyOneFolderHoldsPresets)
{
  Preset("Pads/Warm/a.zenp", 1);
  Preset("Pads/Warm/b.zenp", 2);
  ::mkdir((root + "/Pads/Empty").c_str(), 0755);
  // Empty has no presets to land on, so a step forward from b must pass over it and come back to a
  // in the same folder.
  browser.EnterPresetBrowse((root + "/Pads/Warm/b.zenp").c_str());
  browser.StepPreset(+1);
  EXPECT_EQ(Loaded(), 1);
  browser.StepPreset(-1);
  EXPECT_EQ(Loaded(), 2);
}

TEST_F(BrowserFixture, ChoosingLevelsLoadsTheirFirstPreset)
{
  WarmAndCold();
  Preset("Strings/Soft/s.zenp", 7);
  browser.EnterPresetBrowse((root + "/Pads/Warm/B.zenp").c_str());
  ASSERT_EQ(browser.CountAt(EBrowseLevel::topFolder), 2);

  browser.SelectTopFolder(1);
  EXPECT_EQ(Loaded(), 7);
  EXPECT_EQ(browser.FolderNameAt(0), "Soft");

  browser.SelectTopFolder(0);
  EXPECT_EQ(Loaded(), 3) << "first preset of the first folder, Cold";
  browser.SelectFolder(1);
  EXPECT_EQ(Loaded(), 1);
  browser.SelectPreset(1);
  EXPECT_EQ(Loaded(), 2);

  // Each of these indices is out of range: there are two folders, two presets in Warm and two top
  // folders. An unchanged count proves that no load was attempted, and the preset index stays on
  // B.
  const size_t applied = host.appliedParams.size();
  browser.SelectFolder(2);
  browser.SelectPreset(-1);
  browser.SelectPreset(2);
  browser.SelectTopFolder(5);
  EXPECT_EQ(host.appliedParams.size(), applied);
  EXPECT_EQ(browser.State().presetIndex, 1);
}

TEST_F(BrowserFixture, BrokenPresetKeepsTheIndex)
{
  Preset("Pads/Warm/a.zenp", 1);
  WriteTestFile(root + "/Pads/Warm/b.zenp", "not a preset");
  browser.EnterPresetBrowse((root + "/Pads/Warm/a.zenp").c_str());
  browser.SelectPreset(1);
  // The index moves only after a successful load, so it still points at a. The current path is
  // empty since entering did not load a either.
  EXPECT_EQ(browser.State().presetIndex, 0);
  EXPECT_EQ(files.CurrentPresetPath(), "");
  ASSERT_FALSE(host.notices.empty());
  EXPECT_EQ(host.notices.back(), "Preset not loaded | b.zenp: not a preset file: it has no version");
}

TEST_F(BrowserFixture, PlacesThatCannotBeBrowsed)
{
  Preset("Pads/Warm/a.zenp", 1);
  Preset("Pads/x.zenp", 4);
  WriteTestFile(root + "/loose.zenp", "");

  // In turn: a file directly in the root, one outside the tree, a relative path, and a folder this
  // test does not create. Browsing is opened before each one, so the test shows that such a path
  // closes it rather than leaving the old position.
  const std::string closing[] = {root + "/loose.zenp", temp.File("elsewhere.zenp"), "relative.zenp",
                                 root + "/Pads/Empty/none.zenp"};
  for (const std::string& path : closing)
  {
    browser.EnterPresetBrowse((root + "/Pads/Warm/a.zenp").c_str());
    browser.EnterPresetBrowse(path.c_str());
    EXPECT_FALSE(browser.IsBrowsing()) << path;
    EXPECT_EQ(browser.State().topIndex, -1) << path;
  }

  // A preset directly in a top folder lists its own folder's presets.
  browser.EnterPresetBrowse((root + "/Pads/x.zenp").c_str());
  ASSERT_TRUE(browser.IsBrowsing());
  EXPECT_EQ(browser.PresetNameAt(0), "x");
  // The file lies beside Warm and not in it, so the preset list and the folder index describe
  // different places: x is listed while the index rests on the one subfolder.
  EXPECT_EQ(browser.FolderNameAt(browser.State().folderIndex), "Warm");
  EXPECT_EQ(ZentarilFirstPresetInTree(root.c_str()), root + "/Pads/Warm/a.zenp");

  // Null and empty paths change nothing.
  browser.EnterPresetBrowse(nullptr);
  browser.EnterPresetBrowse("");
  // A path of nothing but slashes is treated like an empty one and leaves the open browser as it
  // is.
  browser.EnterPresetBrowse("///");
  EXPECT_TRUE(browser.IsBrowsing());
}

TEST_F(BrowserFixture, StepWithNothingToStepDoesNothing)
{
  // Browsing was not opened, so the step must neither load a preset nor send a control update.
  browser.StepPreset(1);
  EXPECT_TRUE(host.browseUI.empty());
  EXPECT_TRUE(host.appliedParams.empty());
}

TEST_F(BrowserFixture, ControlsFollowPageAndEditor)
{
  // Ten folders exceed the eight buttons, and F0 ends up with four presets: p and three q files.
  for (int i = 0; i < 10; ++i) Preset("Pads/F" + std::to_string(i) + "/p.zenp", 1);
  for (int i = 0; i < 3; ++i) Preset("Pads/F0/q" + std::to_string(i) + ".zenp", 1);
  host.page = "3";
  browser.EnterPresetBrowse((root + "/Pads/F0/p.zenp").c_str());
  EXPECT_FALSE(host.browseUI.back().shown);
  EXPECT_TRUE(host.browseUI.back().browsing);
  // On another page the browser stays open, but its controls are hidden and the button counts are
  // sent as 0.
  EXPECT_EQ(host.browseUI.back().folderButtons, 0);
  host.page = "M";
  browser.RefreshPresetBrowseUI();
  EXPECT_EQ(host.browseUI.back().folderButtons, 8);
  EXPECT_EQ(host.browseUI.back().presetButtons, 4);

  // With the editor closed, leaving must not send an update.
  host.editorOpen = false;
  const size_t refreshes = host.browseUI.size();
  browser.ExitPresetBrowse();
  EXPECT_EQ(host.browseUI.size(), refreshes);
}

TEST_F(BrowserFixture, TreeScansSortAndSkip)
{
  // Three files must be missing from the full scan: top.zenp, which sits directly in a top folder,
  // and those in the retired folder under either spelling. Foo.ZENP shows that the extension may
  // be in capitals, and a bare ".zenp" has no name and is skipped.
  Preset("b/Warm/Deep/d.zenp", 1);
  Preset("B2/x/y.zenp", 1);
  Preset("a/top.zenp", 1);
  Preset("a/RetiredOriginalSYX/r.zenp", 1);
  Preset("a/retiredoriginalsyx/r.zenp", 1);
  Preset("a/f/Foo.ZENP", 1);
  WriteTestFile(root + "/a/f/.zenp", "");
  std::vector<std::string> list;
  ScanPresetFolder(root.c_str(), list);
  EXPECT_EQ(list,
            (std::vector<std::string>{root + "/a/f/Foo.ZENP", root + "/b/Warm/Deep/d.zenp", root + "/B2/x/y.zenp"}));
  // The same vector is passed again and compared whole, so each scan has to replace its contents
  // rather than append.
  ZentarilScanSubfolders((root + "/a").c_str(), list);
  EXPECT_EQ(list, (std::vector<std::string>{root + "/a/f"}));
  ZentarilScanFolderPresets((root + "/a").c_str(), list);
  EXPECT_EQ(list, (std::vector<std::string>{root + "/a/top.zenp"}));
  // The walk takes the root with or without its trailing slash.
  EXPECT_EQ(ZentarilFirstPresetInTree((root + "/").c_str()), root + "/a/f/Foo.ZENP");
  EXPECT_EQ(ZentarilFirstPresetInTree(""), "");
  EXPECT_EQ(ZentarilFirstPresetInTree(nullptr), "");
}

TEST_F(BrowserFixture, LoadButtonOpensAtTheCurrentOrFirstPreset)
{
  // An empty tree: the browser stays closed.
  browser.RevealLoadControls();
  EXPECT_FALSE(browser.IsBrowsing());

  WarmAndCold();
  browser.RevealLoadControls();
  ASSERT_TRUE(browser.IsBrowsing());
  // With no current preset, the button opens at the first one in the tree, c in Cold.
  EXPECT_EQ(browser.FolderNameAt(browser.State().folderIndex), "Cold");
  EXPECT_TRUE(host.appliedParams.empty()) << "opening only positions";

  // This load goes past the browser, so the next opening has to pick up its position from the
  // files object.
  ASSERT_TRUE(files.ApplyPresetFromFile(root + "/Pads/Warm/B.zenp"));
  browser.RevealLoadControls();
  EXPECT_EQ(browser.FolderNameAt(browser.State().folderIndex), "Warm");
  EXPECT_EQ(browser.State().presetIndex, 1);
}

TEST_F(BrowserFixture, LoadButtonConvertsBanksFirst)
{
  const auto bytes = dx7fixture::SingleVoice(3);
  ZentarilMakeFolders(root + "/Imports");
  WriteTestFile(root + "/Imports/one.syx", std::string(bytes.begin(), bytes.end()));
  browser.RevealLoadControls();
  struct stat info
  {
  };
  // A stat result of 0 means the path exists: the converted preset lies beside the bank's old
  // place, and the bank itself has moved to the retired folder under the same subfolder.
  EXPECT_EQ(::stat((root + "/Imports/one.zenp").c_str(), &info), 0);
  EXPECT_EQ(::stat((root + "/RetiredOriginalSYX/Imports/one.syx").c_str(), &info), 0);
  EXPECT_FALSE(browser.IsBrowsing()) << "a preset directly in a top folder is not in the tree's list";
}

TEST_F(BrowserFixture, ABankConvertedDeepInTheTreeIsReachableByFolder)
{
  // A 32-voice bank in a top folder becomes Bass/bass/1..4, eight presets each.
  const auto bytes = dx7fixture::BulkDump(1);
  ZentarilMakeFolders(root + "/Bass");
  WriteTestFile(root + "/Bass/bass.syx", std::string(bytes.begin(), bytes.end()));
  // Own gives the bank's folders an ordinary neighbour, and its tag 77 identifies it when loaded.
  Preset("Bass/Own/mine.zenp", 77);
  ZentarilMakeFolders(root + "/Bass/Empty");
  browser.RevealLoadControls();
  ASSERT_TRUE(browser.IsBrowsing());

  browser.SelectTopFolder(0);
  std::vector<std::string> names;
  for (int n = 0; n < browser.CountAt(EBrowseLevel::folder); ++n) names.push_back(browser.FolderNameAt(n));
  EXPECT_EQ(names, (std::vector<std::string>{"bass/1", "bass/2", "bass/3", "bass/4", "Empty", "Own"}))
    << "the folder that only groups the bank's folders is not offered";
  int reached = 0;
  for (int n = 0; n < 4; ++n)
  {
    // The first four entries are the bank's folders, and 4 x 8 accounts for each of its 32 voices.
    browser.SelectFolder(n);
    EXPECT_EQ(browser.CountAt(EBrowseLevel::preset), 8) << names[static_cast<size_t>(n)];
    reached += browser.CountAt(EBrowseLevel::preset);
  }
  EXPECT_EQ(reached, 32);

  // Opening at a preset deep in the bank points at its own folder.
  browser.SelectFolder(5);
  EXPECT_EQ(Loaded(), 77);
  std::vector<std::string> deep;
  ZentarilScanFolderPresets((root + "/Bass/bass/3").c_str(), deep);
  ASSERT_EQ(deep.size(), 8u);
  // The third file of bass/3 must give preset index 2 and the nested folder name, not just "bass".
  browser.EnterPresetBrowse(deep[2].c_str());
  EXPECT_EQ(browser.FolderNameAt(browser.State().folderIndex), "bass/3");
  EXPECT_EQ(browser.State().presetIndex, 2);
  // Stepping crosses from one of the bank's folders into the next.
  browser.StepPreset(5);
  EXPECT_EQ(browser.State().presetIndex, 7);
  browser.StepPreset(1);
  EXPECT_EQ(browser.FolderNameAt(browser.State().folderIndex), "bass/4");
}

TEST_F(BrowserFixture, FirstOpeningLoadsTheFirstPresetOfTheTree)
{
  // With an empty tree the call reports failure and leaves the browser closed.
  EXPECT_FALSE(browser.LoadFirstPresetInTree());
  EXPECT_FALSE(browser.IsBrowsing());
  WarmAndCold();
  ASSERT_TRUE(browser.LoadFirstPresetInTree());
  // Unlike the load button, this call also applies the preset, so tag 3 from Cold reaches the
  // host.
  EXPECT_EQ(Loaded(), 3);
  EXPECT_TRUE(browser.IsBrowsing());
  EXPECT_EQ(files.CurrentPresetPath(), root + "/Pads/Cold/c.zenp");
}
