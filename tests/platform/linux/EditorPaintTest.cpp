// The module's whole editor on a private Xvfb: what the task draws and uploads when
// nothing changes and when a meter moves, and what a second opening reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "core/Zentaril.h"
#include "editor/controls/DoubleKnob.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/ZentarilEditorInstall.h"
#include "framework/graphics/FontRegistry.h"
#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/FontsLinux.h"
#include "platform/linux/IGraphicsLinux.h"
#include "tests/core/ZentarilFixture.h"
// After the framework headers: Xlib defines Bool as a macro.
#include "tests/platform/linux/X11TestSupport.h"
#include "tests/platform/linux/XvfbEnvironment.h"

#include <xcb/xcb.h>
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
const auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

class EditorPaint : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(XvfbEnvironment::server && XvfbEnvironment::server->IsRunning()) << "Xvfb did not start";
    host = std::make_unique<TestHost>();
    ASSERT_TRUE(host->IsOpen());
  }

  // The module's editor of `instance`, open inside the host's window.
  IGraphicsLinux* Open(ZentarilInstance& instance)
  {
    if (!ZentarilTestAccess::EditorFrame(*instance))
      ZentarilTestAccess::EditorFrame(*instance) = MakeZentarilEditor(*instance);
    if (!instance->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(host->Window())))) return nullptr;
    IPlugTaskThread::ScopeLock lock;
    return dynamic_cast<IGraphicsLinux*>(instance->GetUI());
  }

  // One pass of the task thread after a frame period: the idle tick, then the editor's task.
  static void Tick(ZentarilInstance& instance, IGraphicsLinux& ui)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    IPlugTaskThread::ScopeLock lock;
    instance->OnIdle();
    ui.UpdateUI();
  }

  // A column of the editor window's pixels as the server shows them, 0x00RRGGBB.
  std::vector<uint32_t> ScreenColumn(uint32_t window, int x, int top, int height) const
  {
    std::vector<uint32_t> column;
    xcb_get_image_reply_t* reply =
      xcb_get_image_reply(host->Connection(),
                          xcb_get_image(host->Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                                        static_cast<int16_t>(top), 1, static_cast<uint16_t>(height), ~0u),
                          nullptr);
    if (!reply) return column;
    if (xcb_get_image_data_length(reply) >= height * 4)
    {
      const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
      for (int i = 0; i < height; ++i) column.push_back(data[i] & 0xFFFFFFu);
    }
    free(reply);
    return column;
  }
  // The same column of the editor's image.
  static std::vector<uint32_t> ImageColumn(IGraphicsLinux& ui, int x, int top, int height)
  {
    std::vector<uint32_t> column;
    const uint8_t* data = ui.GetImageData();
    for (int y = top; y < top + height; ++y)
    {
      uint32_t p = 0;
      std::memcpy(
        &p, data + static_cast<size_t>(y) * static_cast<size_t>(ui.GetImageStride()) + static_cast<size_t>(x) * 4, 4);
      column.push_back(p & 0xFFFFFFu);
    }
    return column;
  }

  static uint64_t Paints(IGraphicsLinux& ui)
  {
    IPlugTaskThread::ScopeLock lock;
    return ui.GetPaintStats().paints;
  }

  static uint64_t Runs(IGraphicsLinux& ui)
  {
    IPlugTaskThread::ScopeLock lock;
    return ui.GetPaintStats().runs;
  }

  std::unique_ptr<TestHost> host;
};

TEST_F(EditorPaint, AnIdleEditorSleepsAndWakesAtOnceForADirtyControlOrInput)
{
  using namespace std::chrono_literals;
  ZentarilInstance instance;
  IGraphicsLinux* ui = Open(instance);
  ASSERT_NE(ui, nullptr);
  std::this_thread::sleep_for(300ms);
  const uint64_t runs = Runs(*ui);
  std::this_thread::sleep_for(1s);
  // Only the look every kIdleCheckMs: a 10 ms frame task would have run about 100 times.
  EXPECT_LE(Runs(*ui) - runs, 1000 / IGraphicsLinux::kIdleCheckMs + 2);

  auto paintedWithin = [&](uint64_t before, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Paints(*ui) == before && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    return Paints(*ui) > before;
  };
  // A control marked dirty off the task (a host's value) is drawn long before the next look.
  const uint64_t before = Paints(*ui);
  {
    IPlugTaskThread::ScopeLock lock;
    static_cast<EditorFrame*>(ZentarilTestAccess::EditorFrame(*instance).get())->mStripSliders[6]->SetDirty(false);
  }
  EXPECT_TRUE(paintedWithin(before, 120ms)) << "a dirty control waited for the idle look";

  // X input wakes it as well: the window exposed again asks for a whole frame.
  std::this_thread::sleep_for(300ms);
  const uint64_t exposed = Paints(*ui);
  xcb_clear_area(host->Connection(), 1, static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(ui->GetWindow())), 0, 0,
                 0, 0);
  xcb_flush(host->Connection());
  EXPECT_TRUE(paintedWithin(exposed, 120ms)) << "an expose waited for the idle look";
}

TEST_F(EditorPaint, NothingChangingDrawsNothingAndAMeterDrawsAndUploadsOnlyTheFader)
{
  ZentarilInstance instance;
  IGraphicsLinux* ui = Open(instance);
  ASSERT_NE(ui, nullptr);
  // The first frames after opening settle whatever the layout left dirty.
  for (int i = 0; i < 5; ++i) Tick(instance, *ui);
  const uint64_t settled = Paints(*ui);
  for (int i = 0; i < 10; ++i) Tick(instance, *ui);
  EXPECT_EQ(Paints(*ui), settled) << "ten idle ticks with nothing changing drew a frame";

  IPlugTaskThread::ScopeLock lock;
  IControl* fader = static_cast<EditorFrame*>(ZentarilTestAccess::EditorFrame(*instance).get())->mStripSliders[6];
  ASSERT_NE(fader, nullptr);
  const IRECT r = fader->GetRECT().GetPixelAligned();
  const std::vector<uint32_t> before =
    ImageColumn(*ui, static_cast<int>(r.MW()), static_cast<int>(r.T), static_cast<int>(r.H()));
  ZentarilTestAccess::Dsp(*instance).master.outMeters[1].store(0.5f);
  instance->OnIdle();
  std::vector<IControl*> dirty;
  ui->ForAllControlsFunc([&](IControl* c) {
    if (c->IsDirty()) dirty.push_back(c);
  });
  EXPECT_EQ(dirty, std::vector<IControl*>{fader});
  // The last paint is long past, so the task draws at once.
  ui->UpdateUI();
  const IGraphicsLinux::PaintStats& stats = ui->GetPaintStats();
  EXPECT_EQ(stats.paints, settled + 1);
  ASSERT_EQ(stats.uploads.size(), 1u);
  EXPECT_EQ(stats.uploads[0].x, static_cast<int>(r.L));
  EXPECT_EQ(stats.uploads[0].y, static_cast<int>(r.T));
  EXPECT_EQ(stats.uploads[0].w, static_cast<int>(r.W()));
  EXPECT_EQ(stats.uploads[0].h, static_cast<int>(r.H()));

  // What reached the screen is the new picture of the fader: the part copied to the
  // window is the part that changed.
  const int column = static_cast<int>(r.MW());
  const std::vector<uint32_t> drawn = ImageColumn(*ui, column, static_cast<int>(r.T), static_cast<int>(r.H()));
  EXPECT_NE(drawn, before) << "the meter changed nothing in the fader's picture";
  std::vector<uint32_t> shown;
  for (int i = 0; i < 200 && shown != drawn; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shown = ScreenColumn(ui->GetWindow() ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ui->GetWindow())) : 0u,
                         column, static_cast<int>(r.T), static_cast<int>(r.H()));
  }
  ASSERT_EQ(shown.size(), drawn.size());
  int differing = 0, first = -1;
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != drawn[i] && differing++ == 0) first = static_cast<int>(i);
  EXPECT_EQ(differing, 0) << "first at row " << first << " of the fader: shown " << std::hex
                          << (first >= 0 ? shown[static_cast<size_t>(first)] : 0u) << ", drawn "
                          << (first >= 0 ? drawn[static_cast<size_t>(first)] : 0u);

  // The same values again, as the next idle tick sends while nothing plays: no frame.
  ZentarilTestAccess::Dsp(*instance).master.outMeters[1].store(0.5f);
  instance->OnIdle();
  EXPECT_FALSE(fader->IsDirty());
  instance->CloseWindow();
}

TEST_F(EditorPaint, TheWindowShowsTheWholeImageAfterPageSwitchesAndAMeterFrame)
{
  ZentarilInstance instance;
  IGraphicsLinux* ui = Open(instance);
  ASSERT_NE(ui, nullptr);
  const uint32_t window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ui->GetWindow()));
  auto* frame = static_cast<EditorFrame*>(ZentarilTestAccess::EditorFrame(*instance).get());

  // Every pixel of the window against the editor's image, once the server has them all
  // (the task may draw another frame meanwhile: each try takes the image anew).
  auto wrongPixels = [&]() {
    int wrong = -1;
    for (int attempt = 0; attempt < 100 && wrong != 0; ++attempt)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::vector<uint32_t> image;
      int width = 0, height = 0;
      {
        IPlugTaskThread::ScopeLock lock;
        width = ui->GetImageWidth();
        height = ui->GetImageHeight();
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
          {
            uint32_t p = 0;
            std::memcpy(&p,
                        ui->GetImageData() + static_cast<size_t>(y) * static_cast<size_t>(ui->GetImageStride()) +
                          static_cast<size_t>(x) * 4,
                        4);
            image.push_back(p & 0xFFFFFFu);
          }
      }
      xcb_get_image_reply_t* reply =
        xcb_get_image_reply(host->Connection(),
                            xcb_get_image(host->Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
                            nullptr);
      if (!reply) continue;
      wrong = static_cast<int>(image.size());
      if (xcb_get_image_data_length(reply) >= static_cast<int>(image.size() * 4))
      {
        const auto* shown = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
        wrong = 0;
        for (size_t i = 0; i < image.size(); ++i) wrong += (shown[i] & 0xFFFFFFu) != image[i] ? 1 : 0;
      }
      free(reply);
    }
    return wrong;
  };

  for (int i = 0; i < 5; ++i) Tick(instance, *ui);
  EXPECT_EQ(wrongPixels(), 0) << "after opening";
  for (const char* page : {kPageAmpMatrix, "3", kPageMain})
  {
    {
      IPlugTaskThread::ScopeLock lock;
      ShowPageGroup(ui, page, frame);
    }
    Tick(instance, *ui);
    EXPECT_EQ(wrongPixels(), 0) << "after showing page " << page;
  }
  ZentarilTestAccess::Dsp(*instance).master.outMeters[1].store(0.7f);
  Tick(instance, *ui);
  EXPECT_EQ(wrongPixels(), 0) << "after a meter frame";
  instance->CloseWindow();
}

TEST_F(EditorPaint, AfterPlayingStopsTheMetersSettleAndThenNothingIsDrawn)
{
  ZentarilInstance instance;
  instance.ActivateAndSettle();
  IGraphicsLinux* ui = Open(instance);
  ASSERT_NE(ui, nullptr);
  {
    // The main page's double knobs show their route's level inside a Dyn arc.
    IPlugTaskThread::ScopeLock lock;
    ui->ForStandardControlsFunc([&](IControl* c) {
      if (auto* knob = dynamic_cast<DoubleKnob*>(c); knob && !knob->IsHidden())
        instance.Set(knob->GetSecondParamIdx(), instance->GetParam(knob->GetSecondParamIdx())->GetMax());
    });
  }
  for (int i = 0; i < 5; ++i) Tick(instance, *ui);
  const uint64_t quiet = Paints(*ui);

  // A chord for half a second, a tick's worth of audio before each tick, as a host plays.
  const int chord[] = {48, 55, 60, 64};
  for (int key : chord) instance.NoteOn(key);
  for (int t = 0; t < 25; ++t)
  {
    for (int block = 0; block < 4; ++block) instance.Run(240);
    Tick(instance, *ui);
  }
  ASSERT_GT(Paints(*ui), quiet + 5) << "the chord moved no meter, so this shows nothing";

  // The keys go up in the last audio call; then the host stops calling.
  for (int key : chord) instance.NoteOff(key);
  instance.Run(240);
  constexpr int kBound = 80, kQuietTicks = 20;
  int lastPaintTick = -1;
  uint64_t paints = Paints(*ui);
  for (int t = 0; t < kBound + kQuietTicks && t - lastPaintTick <= kQuietTicks; ++t)
  {
    Tick(instance, *ui);
    if (Paints(*ui) != paints)
    {
      paints = Paints(*ui);
      lastPaintTick = t;
    }
  }
  EXPECT_LT(lastPaintTick, kBound) << "the meters were still drawing " << kBound << " ticks after the audio stopped";
  EXPECT_GT(lastPaintTick, -1) << "the meters fell to rest without a frame";
  instance->CloseWindow();
}

TEST_F(EditorPaint, ASecondEditorOpeningReadsNoFontFileAndAsksFontconfigNothing)
{
  ZentarilInstance first, second;
  ASSERT_NE(Open(first), nullptr);
  const uint64_t reads = FontRegistry::FileReadCount();
  const uint64_t lookups = FontconfigLookupCount();
  EXPECT_GT(reads, 0u);

  IGraphicsLinux* other = Open(second);
  ASSERT_NE(other, nullptr);
  first->CloseWindow();
  ASSERT_NE(Open(first), nullptr);
  EXPECT_EQ(FontRegistry::FileReadCount(), reads);
  EXPECT_EQ(FontconfigLookupCount(), lookups);
  {
    // The shared faces are there all the same.
    IPlugTaskThread::ScopeLock lock;
    for (const char* id : {"Roboto-Regular", "Roboto-Bold", "Roboto-Mono"})
      EXPECT_TRUE(other->GetFonts().HasFont(id)) << id;
    EXPECT_NE(other->GetFonts().FallbackFont(), nullptr);
  }
  first->CloseWindow();
  second->CloseWindow();
}
} // namespace
