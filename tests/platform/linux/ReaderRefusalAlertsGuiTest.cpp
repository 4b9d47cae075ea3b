// A deliberately bad file of each kind met the way a user meets it, with real X events on
// the module's whole editor on a private Xvfb: the alert comes up under its heading, its
// text holds the reason the reader gives, and the alert's box is drawn on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Zentaril.h"
#include "core/ZentarilTuning.h"
#include "editor/controls/PresetBrowserControls.h"
#include "editor/controls/SpaceFallbackAlert.h"
#include "editor/controls/UserTuningEditor.h"
#include "editor/controls/WaveBrowserControls.h"
#include "editor/layout/EditorFrameControls.h"
#include "editor/layout/OscPageControls.h"
#include "framework/graphics/controls/IPopupMenuControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/CommandRunner.h"
#include "platform/linux/IGraphicsLinux.h"
#include "presets/DX7SyxReader.h"
#include "presets/PresetJson.h"
#include "presets/PresetPaths.h"
#include "presets/ScalaFile.h"
#include "presets/ZentarilParamIds.h"
#include "space/SpaceTableFile.h"
#include "space/WaveBankNaming.h"
#include "space/WaveLibrary.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/platform/linux/StubPrograms.h"
#include "tests/presets/DX7SyxFixtures.h"
#include "tests/space/SpcFixture.h"
// After the framework headers: Xlib defines Bool as a macro.
#include "tests/platform/linux/X11TestSupport.h"
#include "tests/platform/linux/XvfbEnvironment.h"

#include <cairo.h>
#include <xcb/xcb.h>

using namespace iplug::igraphics;
namespace fs = std::filesystem;

namespace
{
[[maybe_unused]] const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void WriteBytes(const fs::path& path, const std::string& bytes)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Point
{
  int x = -1, y = -1;
  bool Valid() const { return x >= 0 && y >= 0; }
};

class ReaderRefusalAlertsGui;

// One kind of file: where the bad file goes and what the reader says of it, the clicks
// that lead up to it, and the last click, which meets the file.
struct RefusalCase
{
  const char* name;
  const char* heading;
  // Writes the bad file under the current HOME; the reader's reason and the line of the
  // alert's text that must carry it.
  std::function<void(ReaderRefusalAlertsGui&, std::string& reason, std::string& line)> write;
  std::function<void(ReaderRefusalAlertsGui&)> reach;
  std::function<void(ReaderRefusalAlertsGui&)> meet;
};

class ReaderRefusalAlertsGui : public ::testing::TestWithParam<RefusalCase>
{
public:
  void SetUp() override
  {
    ASSERT_TRUE(XvfbEnvironment::server && XvfbEnvironment::server->IsRunning()) << "Xvfb did not start";
    ASSERT_TRUE(ProgramIsInstalled("xdotool")) << "xdotool is not installed";
    home = std::make_unique<spctest::TempHome>();
    ResetSharedTuning();
    // The file dialog answers with whatever path the test put in its answer file.
    stubs = std::make_unique<StubPrograms>();
    stubs->AddScript("zenity", "cat '" + stubs->PathOf("answer") + "'");
    host = std::make_unique<TestHost>();
    ASSERT_TRUE(host->IsOpen());
  }

  void TearDown() override
  {
    if (plug)
    {
      (*plug)->CloseWindow();
      plug.reset();
    }
    host.reset();
    stubs.reset();
    home.reset();
  }

  // The instance and its editor inside the host's window, the start-up alert of the
  // missing wave bank dismissed with a click, as a user does first.
  void OpenEditor()
  {
    plug = std::make_unique<ZentarilInstance>();
    ASSERT_TRUE((*plug)->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(host->Window()))));
    {
      IPlugTaskThread::ScopeLock lock;
      ui = dynamic_cast<IGraphicsLinux*>((*plug)->GetUI());
      ASSERT_NE(ui, nullptr);
      window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ui->GetWindow()));
      ui->ForAllControlsFunc([this](IControl* c) {
        if (auto* a = dynamic_cast<SpaceFallbackAlert*>(c)) alert = a;
      });
      ASSERT_NE(alert, nullptr);
    }
    ASSERT_NE(window, 0u);
    if (Eventually([&] { return !Hidden(alert); }, 3000))
    {
      ClickUntil(Centre(alert), [&] { return Hidden(alert); });
      ASSERT_TRUE(Hidden(alert)) << "the start-up alert stayed";
    }
  }

  // Holds the task lock while `done` is asked, so the editor's own pass never overlaps.
  template <typename F>
  static bool Eventually(F&& done, int ms = 10000)
  {
    for (int waited = 0;; waited += 20)
    {
      {
        IPlugTaskThread::ScopeLock lock;
        if (done()) return true;
      }
      if (waited >= ms) return false;
      Wait(20);
    }
  }

  // A press and a release at an editor point, apart as a hand makes them.
  void Click(Point p)
  {
    ASSERT_TRUE(p.Valid()) << "no such control";
    ASSERT_TRUE(XdotoolClick(std::to_string(window), p.x, p.y, 80));
  }

  // A click that must have an effect, given up to three tries: under the sanitizers a
  // press can go astray while the editor is still busy with the last one.
  template <typename F>
  void ClickUntil(Point p, F&& done)
  {
    for (int attempt = 0; attempt < 3; ++attempt)
    {
      Click(p);
      if (Eventually(done, 3000)) return;
    }
    ADD_FAILURE() << "nothing came of clicking " << p.x << ", " << p.y;
  }

  // Controls are the task thread's: read them under its lock.
  static bool Hidden(const IControl* c)
  {
    IPlugTaskThread::ScopeLock lock;
    return c->IsHidden();
  }
  static Point Centre(const IControl* c)
  {
    if (!c) return {};
    IPlugTaskThread::ScopeLock lock;
    const IRECT r = c->GetRECT();
    return {static_cast<int>(r.MW()), static_cast<int>(r.MH())};
  }

  // The first shown control that `match` accepts, under the task lock; null for none.
  IControl* Find(const std::function<bool(IControl*)>& match) const
  {
    IPlugTaskThread::ScopeLock lock;
    IControl* found = nullptr;
    ui->ForAllControlsFunc([&](IControl* c) {
      if (!found && !c->IsHidden() && match(c)) found = c;
    });
    return found;
  }
  IControl* Tagged(int tag) const
  {
    return Find([tag](IControl* c) { return c->GetTag() == tag; });
  }
  PageNavButton* NavButton(const char* page) const
  {
    return dynamic_cast<PageNavButton*>(Find([page](IControl* c) {
      auto* nav = dynamic_cast<PageNavButton*>(c);
      return nav && std::strcmp(nav->Page(), page) == 0;
    }));
  }
  bool OnPage(const char* page) const
  {
    IPlugTaskThread::ScopeLock lock;
    return (*plug)->CurrentPageName() == page;
  }

  // The in-window menu's item, once the menu is open.
  Point MenuItem(int item) const
  {
    IPlugTaskThread::ScopeLock lock;
    IPopupMenuControl* menu = ui->GetPopupMenuControl();
    if (!menu || !menu->IsActive()) return {};
    const IRECT r = menu->GetItemRect(0, item);
    return r.Empty() ? Point{} : Point{static_cast<int>(r.MW()), static_cast<int>(r.MH())};
  }
  bool MenuOpen() const
  {
    IPlugTaskThread::ScopeLock lock;
    IPopupMenuControl* menu = ui->GetPopupMenuControl();
    return menu && menu->IsActive();
  }

  void Answer(const std::string& path) { std::ofstream(stubs->PathOf("answer")) << path << "\n"; }

  // The editor window's pixels as the server shows them, rows of 0x00RRGGBB.
  std::vector<uint32_t> Screen(const IRECT& area) const
  {
    const int x = static_cast<int>(area.L), y = static_cast<int>(area.T);
    const int w = static_cast<int>(area.W()), h = static_cast<int>(area.H());
    std::vector<uint32_t> pixels;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
      host->Connection(),
      xcb_get_image(host->Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                    static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h), ~0u),
      nullptr);
    if (!reply) return pixels;
    if (xcb_get_image_data_length(reply) >= w * h * 4)
    {
      const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
      for (int i = 0; i < w * h; ++i) pixels.push_back(data[i] & 0xFFFFFFu);
    }
    free(reply);
    return pixels;
  }

  // The same pixels of the editor's own image; called under the task lock.
  std::vector<uint32_t> Drawn(const IRECT& area) const
  {
    std::vector<uint32_t> pixels;
    const uint8_t* data = ui->GetImageData();
    for (int y = static_cast<int>(area.T); y < static_cast<int>(area.B); ++y)
      for (int x = static_cast<int>(area.L); x < static_cast<int>(area.R); ++x)
      {
        uint32_t p = 0;
        std::memcpy(
          &p, data + static_cast<size_t>(y) * static_cast<size_t>(ui->GetImageStride()) + static_cast<size_t>(x) * 4,
          4);
        pixels.push_back(p & 0xFFFFFFu);
      }
    return pixels;
  }

  // The whole editor as the screen shows it, written as a PNG to look at.
  std::string WriteScreenPNG(const std::string& name) const
  {
    const IRECT all(0.f, 0.f, 800.f, 600.f);
    std::vector<uint32_t> pixels = Screen(all);
    if (pixels.size() != 800u * 600u) return {};
    fs::create_directories(ZEN_TEST_OUTPUT_DIR);
    const std::string path = std::string(ZEN_TEST_OUTPUT_DIR) + "/" + name + ".png";
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_RGB24, 800, 600, 800 * 4);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written ? path : std::string();
  }

  std::unique_ptr<spctest::TempHome> home;
  std::unique_ptr<StubPrograms> stubs;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<ZentarilInstance> plug;
  IGraphicsLinux* ui = nullptr;
  SpaceFallbackAlert* alert = nullptr;
  uint32_t window = 0;
  fs::path badFile;
};

// ---- the files and the clicks of each kind ----

// A bulk dump of 32 voices that breaks off inside the 17th, ended as a message still is.
void WriteTruncatedBank(ReaderRefusalAlertsGui& t, std::string& reason, std::string& line)
{
  const dx7fixture::Bytes whole = dx7fixture::BulkDump(1);
  std::string bytes(whole.begin(), whole.begin() + 6 + 16 * 128 + 40);
  bytes += '\x00';
  bytes += '\xF7';
  t.badFile = fs::path(ZentarilPresetDir()) / "Imports" / "broken.syx";
  WriteBytes(t.badFile, bytes);
  std::vector<dx7::DX7Voice> voices;
  EXPECT_FALSE(dx7::ReadDX7SyxFile(t.badFile.c_str(), voices, &reason));
  line = "broken.syx"
         ": " +
         reason;
}

// A preset two folders down whose text has every part but its version.
void WriteUnversionedPreset(ReaderRefusalAlertsGui& t, std::string& reason, std::string& line)
{
  t.badFile = fs::path(ZentarilPresetDir()) / "Mine" / "Bass" / "Nameless.zenp";
  WriteBytes(t.badFile, "{\n  \"name\": \"Nameless\",\n  \"params\": [0.5, 0.25, 1]\n}\n");
  ZentarilPreset record;
  EXPECT_FALSE(LoadZentarilPresetJson(t.badFile.c_str(), record, &reason));
  line = "Nameless.zenp"
         ": " +
         reason;
}

// A well-formed twelve-note scale padded with comment lines past any tuning's size.
void WriteOversizedScale(ReaderRefusalAlertsGui& t, std::string& reason, std::string& line)
{
  std::string text = "! huge.scl\n!\nhuge\n 12\n!\n";
  for (int degree = 1; degree < 12; ++degree) text += " " + std::to_string(degree * 100) + ".0\n";
  text += " 2/1\n";
  const std::string comment = "! " + std::string(77, '-') + "\n";
  while (text.size() <= (1u << 20)) text += comment;
  t.badFile = fs::path(ZentarilTuningTablesDir()) / "huge.scl";
  WriteBytes(t.badFile, text);
  t.Answer(t.badFile.string());
  ZentarilTuningRow row{};
  EXPECT_FALSE(ZentarilLoadSclFile(t.badFile.c_str(), row, &reason));
  line = "huge.scl"
         ": " +
         reason;
}

// 3 KB of random bytes under a Scala name: not one pitch in it.
void WriteGarbageScale(ReaderRefusalAlertsGui& t, std::string& reason, std::string& line)
{
  std::string bytes(3072, '\0');
  uint32_t seed = 2024;
  for (char& c : bytes)
  {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  t.badFile = fs::path(ZentarilTuningTablesDir()) / "garbage.scl";
  WriteBytes(t.badFile, bytes);
  t.Answer(t.badFile.string());
  ZentarilTuningRow row{};
  EXPECT_FALSE(ZentarilLoadSclFile(t.badFile.c_str(), row, &reason));
  line = "garbage.scl"
         ": " +
         reason;
}

// The one table of the wave bank: its header names it, so the browser lists it, but
// its body stops short of its frame.
void WriteShortTable(ReaderRefusalAlertsGui& t, std::string& reason, std::string& line)
{
  SpaceTableKey key;
  key.planet = 4;
  key.mod = 13;
  spctest::SpcLayout table;
  table.key = key;
  table.missingSamples = 100;
  t.badFile = WaveBankCandidatePaths(key, false).front();
  spctest::WriteSpc(t.badFile, table);
  EXPECT_EQ(ReadSpaceTableFile(t.badFile.c_str(), key, &reason), nullptr);
  line = "Osc 1: " + WaveLibraryDisplayName(key) + ": " + reason;
}

// Oscillator 1's own table (Venus, as every oscillator starts) in a version this
// Zentaril does not read, first kept outside the bank.
void WriteOldVersionTable(ReaderRefusalAlertsGui& t, std::string& reason, std::string& line)
{
  SpaceTableKey venus;
  venus.planet = 2;
  spctest::SpcLayout table;
  table.key = venus;
  table.version = 14;
  t.badFile = t.home->Path() / "Downloads" / "venus.spc";
  spctest::WriteSpc(t.badFile, table);
  EXPECT_EQ(ReadSpaceTableFile(t.badFile.c_str(), venus, &reason), nullptr);
  line = "Osc 1: Venus: " + reason + ", switching to: Sine mode";
}

// The user copies the table into the wave bank while the editor is open; the
// oscillator, still without a table, looks for it again at the next idle tick.
void CopyIntoTheBank(ReaderRefusalAlertsGui& t)
{
  SpaceTableKey venus;
  venus.planet = 2;
  const fs::path inBank = WaveBankCandidatePaths(venus, false).front();
  fs::create_directories(inBank.parent_path());
  fs::copy_file(t.badFile, inBank);
  t.badFile = inBank;
}

// Setup page, the "User" tuning and its editor.
void OpenTuningEditor(ReaderRefusalAlertsGui& t)
{
  t.ClickUntil(t.Centre(t.NavButton("ST")), [&] { return t.OnPage("ST"); });
  IControl* tuning =
    t.Find([](IControl* c) { return dynamic_cast<IVMenuButtonControl*>(c) && c->GetParamIdx() == kTuning; });
  t.ClickUntil(t.Centre(tuning), [&] { return t.MenuOpen(); });
  t.ClickUntil(t.MenuItem(ZentarilTuning::kTuningUser), [&] { return !t.MenuOpen(); });
  ASSERT_TRUE(ReaderRefusalAlertsGui::Eventually(
    [&] { return (*t.plug)->GetParam(kTuning)->Int() == ZentarilTuning::kTuningUser; }));
  IControl* edit = t.Find([](IControl* c) {
    auto* button = dynamic_cast<IVButtonControl*>(c);
    return button && c->GetGroup() == std::string("ST") && std::strcmp(button->GetLabelStr(), "Edit") == 0;
  });
  t.ClickUntil(t.Centre(edit), [&] { return t.Tagged(kCtrlTagTuningLoadRow0) != nullptr; });
}

// Oscillator 1's page, its wave view and the wave browser.
void OpenWaveBrowser(ReaderRefusalAlertsGui& t)
{
  t.ClickUntil(t.Centre(t.NavButton("1")), [&] { return t.OnPage("1"); });
  IControl* view = t.Find([](IControl* c) {
    auto* button = dynamic_cast<OscPageViewButton*>(c);
    return button && button->GetOsc() == 0 && button->GetView() == 1;
  });
  t.ClickUntil(t.Centre(view), [&] {
    return t.Find([](IControl* c) { return dynamic_cast<WaveLoadButton*>(c) != nullptr; }) != nullptr;
  });
  IControl* load = t.Find([](IControl* c) { return dynamic_cast<WaveLoadButton*>(c) != nullptr; });
  t.ClickUntil(t.Centre(load), [&] {
    return t.Find([](IControl* c) { return dynamic_cast<WaveQuickButton*>(c) != nullptr; }) != nullptr;
  });
}

// The browser's wave row follows its law row: the last shown quick button is the wave.
IControl* WaveButton(ReaderRefusalAlertsGui& t)
{
  std::vector<IControl*> shown;
  IPlugTaskThread::ScopeLock lock;
  t.ui->ForAllControlsFunc([&](IControl* c) {
    if (!c->IsHidden() && dynamic_cast<WaveQuickButton*>(c)) shown.push_back(c);
  });
  return shown.empty() ? nullptr : shown.back();
}

const RefusalCase kCases[] = {
  {"DX7Bank", "Bank not imported", WriteTruncatedBank, [](ReaderRefusalAlertsGui&) {},
   [](ReaderRefusalAlertsGui& t) { t.Click(t.Centre(t.Tagged(kCtrlTagLoadButton))); }},
  {"Preset", "Preset not loaded", WriteUnversionedPreset,
   [](ReaderRefusalAlertsGui& t) {
     // "Load" opens the browser at the preset without loading it.
     t.ClickUntil(t.Centre(t.Tagged(kCtrlTagLoadButton)),
                  [&] { return t.Tagged(kCtrlTagPresetQuickFirst) != nullptr; });
   },
   [](ReaderRefusalAlertsGui& t) { t.Click(t.Centre(t.Tagged(kCtrlTagPresetQuickFirst))); }},
  {"Scala", "Tuning not loaded", WriteOversizedScale, OpenTuningEditor,
   [](ReaderRefusalAlertsGui& t) { t.Click(t.Centre(t.Tagged(kCtrlTagTuningLoadRow0))); }},
  {"ScalaWithoutPitch", "Tuning not loaded", WriteGarbageScale, OpenTuningEditor,
   [](ReaderRefusalAlertsGui& t) { t.Click(t.Centre(t.Tagged(kCtrlTagTuningLoadRow0))); }},
  {"SpaceTable", SpaceFallbackAlert::kSpaceHeading, WriteShortTable, OpenWaveBrowser,
   [](ReaderRefusalAlertsGui& t) { t.Click(t.Centre(WaveButton(t))); }},
  {"SpaceTableVersion", SpaceFallbackAlert::kSpaceHeading, WriteOldVersionTable, [](ReaderRefusalAlertsGui&) {},
   CopyIntoTheBank},
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

TEST_P(ReaderRefusalAlertsGui, TheAlertShowsTheReadersReason)
{
  const RefusalCase& c = GetParam();
  std::string reason, line;
  c.write(*this, reason, line);
  ASSERT_FALSE(reason.empty()) << "the reader gave no reason";
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_NO_FATAL_FAILURE(c.reach(*this));
  ASSERT_TRUE(Hidden(alert)) << "an alert before the file: " << alert->Heading() << ": " << alert->Message();

  IRECT box;
  {
    IPlugTaskThread::ScopeLock lock;
    box = alert->BoxRect().GetPixelAligned();
  }
  // The editor draws at its own pace: the box's pixels once nothing has changed for a while.
  Wait(300);
  const std::vector<uint32_t> before = Screen(box);
  ASSERT_FALSE(before.empty());

  c.meet(*this);
  ASSERT_TRUE(Eventually([&] { return !Hidden(alert); })) << "no alert";
  std::string heading, message;
  {
    IPlugTaskThread::ScopeLock lock;
    heading = alert->Heading();
    message = alert->Message();
  }
  EXPECT_EQ(heading, c.heading);
  EXPECT_NE(message.find(line), std::string::npos) << "the text: " << message << "\nthe line wanted: " << line;

  // What the screen shows in the box is the alert as the editor drew it, text and all.
  std::vector<uint32_t> after;
  EXPECT_TRUE(Eventually([&] { return (after = Screen(box)) != before && after == Drawn(box); }, 5000))
    << "the alert's box never reached the screen";
  Wait(200); // the last frame of the alert, for the picture
  EXPECT_FALSE(WriteScreenPNG(std::string("refusal-") + c.name).empty());
  // The bad file stays where it was: a refusal never loses the user's file.
  EXPECT_TRUE(fs::exists(badFile)) << badFile;
}

INSTANTIATE_TEST_SUITE_P(EachReader, ReaderRefusalAlertsGui, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });
} // namespace
