// The module's whole editor in a host's window on a private Xvfb, met with real X events:
// what the first opening says without a wave bank, and the corner resizer with a host
// that grows the window, one that refuses, and one that takes no resize requests.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Zentaril.h"
#include "editor/controls/SpaceFallbackAlert.h"
#include "framework/clap/clap_abi.h"
#include "framework/graphics/controls/ICornerResizerControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "platform/linux/CommandRunner.h"
#include "platform/linux/IGraphicsLinux.h"
#include "space/WaveBankNaming.h"
#include "tests/core/ZentarilFixture.h"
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

// A host's side of the plug-in: the gui extension with request_resize when offered,
// and on_main_thread run from the test thread, which plays the host's main thread.
struct ResizeHost
{
  enum Kind
  {
    Grows,   // takes every request and grows its window
    Refuses, // has the call but says no
    NoResize // offers no gui extension at all
  };

  explicit ResizeHost(Kind k) : kind(k)
  {
    host.clap_version = CLAP_VERSION_INIT;
    host.host_data = this;
    host.name = "resize test host";
    host.vendor = "Tavrolmede";
    host.url = "";
    host.version = "1";
    host.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
      auto* self = static_cast<ResizeHost*>(h->host_data);
      if (self->kind == NoResize || !id || std::strcmp(id, CLAP_EXT_GUI) != 0) return nullptr;
      return &self->gui;
    };
    host.request_restart = [](const clap_host_t*) {};
    host.request_process = [](const clap_host_t*) {};
    host.request_callback = [](const clap_host_t* h) { static_cast<ResizeHost*>(h->host_data)->callback = true; };
    gui.resize_hints_changed = [](const clap_host_t*) {};
    gui.request_resize = [](const clap_host_t* h, uint32_t width, uint32_t height) {
      auto* self = static_cast<ResizeHost*>(h->host_data);
      self->requests.emplace_back(width, height);
      return self->kind == Grows;
    };
    gui.request_show = [](const clap_host_t*) { return false; };
    gui.request_hide = [](const clap_host_t*) { return false; };
    gui.closed = [](const clap_host_t*, bool) {};
  }

  Kind kind;
  clap_host_t host{};
  clap_host_gui_t gui{};
  std::atomic<bool> callback{false};
  std::vector<std::pair<uint32_t, uint32_t>> requests; // main thread only
};

class EditorWindowGui : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!XvfbEnvironment::server || !XvfbEnvironment::server->IsRunning()) GTEST_SKIP() << "no Xvfb";
    if (!ProgramIsInstalled("xdotool")) GTEST_SKIP() << "no xdotool";
    ResetSharedTuning();
    window = std::make_unique<TestHost>(1400, 1000);
    ASSERT_TRUE(window->IsOpen());
  }

  void TearDown() override
  {
    if (plug)
    {
      plug->CloseWindow();
      if (plug->IsActive()) plug->ClapDeactivate();
      plug.reset();
    }
    window.reset();
  }

  // An instance made by the factory for `resizeHost`, activated as a host does, and its
  // editor opened inside the host's window.
  void Open(ResizeHost& resizeHost)
  {
    iplug::InstanceInfo info;
    info.pHost = &resizeHost.host;
    info.pDescriptor = GetClapDescriptor();
    plug.reset(static_cast<Zentaril*>(MakePlug(info)));
    ASSERT_TRUE(plug->ClapInit());
    ASSERT_TRUE(plug->ClapActivate(48000.0, 1, 256));
    ASSERT_TRUE(plug->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(window->Window()))));
    IPlugTaskThread::ScopeLock lock;
    ui = dynamic_cast<IGraphicsLinux*>(plug->GetUI());
    ASSERT_NE(ui, nullptr);
    editorWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ui->GetWindow()));
    ui->ForAllControlsFunc([this](IControl* c) {
      if (auto* a = dynamic_cast<SpaceFallbackAlert*>(c)) alert = a;
    });
    ASSERT_NE(alert, nullptr);
  }

  template <typename F>
  static bool Eventually(F&& done, int ms = 5000)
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

  bool AlertShown() const
  {
    IPlugTaskThread::ScopeLock lock;
    return !alert->IsHidden();
  }

  // Dismisses the alert the way a user does, when it shows.
  void DismissAlert()
  {
    if (!Eventually([&] { return !alert->IsHidden(); }, 1500)) return;
    for (int attempt = 0; attempt < 3 && AlertShown(); ++attempt)
    {
      ASSERT_TRUE(XdotoolClick(std::to_string(editorWindow), 400, 300, 80));
      Eventually([&] { return alert->IsHidden(); }, 2000);
    }
    ASSERT_FALSE(AlertShown());
  }

  // The host's main thread: runs the callbacks the plug-in asked for, for `ms`.
  void ServeMainThread(ResizeHost& resizeHost, int ms)
  {
    const clap_plugin_t* clap = plug->GetClapPlugin();
    for (int waited = 0; waited < ms; waited += 10)
    {
      if (resizeHost.callback.exchange(false)) clap->on_main_thread(clap);
      Wait(10);
    }
  }

  // The corner dragged by a hand from just inside it to (x, y) of the editor window,
  // while the host serves its main thread.
  void DragCorner(ResizeHost& resizeHost, int x, int y) { DragCornerFrom(resizeHost, 795, 595, x, y); }
  void DragCornerFrom(ResizeHost& resizeHost, int x0, int y0, int x, int y)
  {
    std::atomic<bool> dragging{true};
    bool dragged = false;
    std::thread hand([&] {
      dragged = XdotoolDrag(std::to_string(editorWindow), x0, y0, x, y, 8);
      dragging = false;
    });
    const clap_plugin_t* clap = plug->GetClapPlugin();
    while (dragging)
    {
      if (resizeHost.callback.exchange(false)) clap->on_main_thread(clap);
      Wait(10);
    }
    hand.join();
    ASSERT_TRUE(dragged);
    ServeMainThread(resizeHost, 300);
  }

  // Serves the host's main thread until the editor is drawn at about `scale` (the last
  // pointer moves may still wait in the editor's queue), at most four seconds.
  float SettleAt(ResizeHost& resizeHost, float scale)
  {
    for (int waited = 0; waited < 4000 && std::fabs(DrawScale() - scale) > 0.02f; waited += 100)
      ServeMainThread(resizeHost, 100);
    return DrawScale();
  }

  float DrawScale() const
  {
    IPlugTaskThread::ScopeLock lock;
    return ui->GetDrawScale();
  }

  void WindowSize(int& width, int& height) const
  {
    int x = 0, y = 0;
    width = height = 0;
    window->Geometry(editorWindow, &x, &y, &width, &height);
  }

  // The editor window as the server shows it, as a PNG to look at.
  std::string WriteScreenPNG(const std::string& name) const
  {
    int width = 0, height = 0;
    WindowSize(width, height);
    xcb_get_image_reply_t* reply =
      xcb_get_image_reply(window->Connection(),
                          xcb_get_image(window->Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, editorWindow, 0, 0,
                                        static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
                          nullptr);
    if (!reply) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (xcb_get_image_data_length(reply) >= width * height * 4)
      std::memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * 4);
    free(reply);
    fs::create_directories(ZEN_TEST_OUTPUT_DIR);
    const std::string path = std::string(ZEN_TEST_OUTPUT_DIR) + "/" + name + ".png";
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_RGB24, width, height, width * 4);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written ? path : std::string();
  }

  spctest::TempHome home;
  std::unique_ptr<TestHost> window;
  std::unique_ptr<Zentaril> plug;
  IGraphicsLinux* ui = nullptr;
  SpaceFallbackAlert* alert = nullptr;
  uint32_t editorWindow = 0;
};

TEST_F(EditorWindowGui, FirstOpeningWithoutAWaveBankSaysWhyEverySpaceOscillatorPlaysSine)
{
  ResizeHost host(ResizeHost::NoResize);
  Open(host);
  ASSERT_TRUE(Eventually([&] { return !alert->IsHidden(); }, 2000)) << "the first opening says nothing";
  std::string message;
  {
    IPlugTaskThread::ScopeLock lock;
    message = alert->Message();
    EXPECT_EQ(alert->Heading(), SpaceFallbackAlert::kSpaceHeading);
  }
  EXPECT_NE(message.find("No wave bank is installed, so Space oscillators play sine"), std::string::npos) << message;
  EXPECT_NE(message.find(WaveBankRoot()), std::string::npos) << "where a bank goes: " << message;
  for (int osc = 1; osc <= 6; ++osc)
    EXPECT_NE(message.find("Osc " + std::to_string(osc) + ": Venus not found on disk, switching to: Sine mode"),
              std::string::npos)
      << message;
  EXPECT_FALSE(WriteScreenPNG("first-opening-no-wave-bank").empty());

  DismissAlert();
  // Said once: neither the next idle ticks nor the next opening say it again.
  Wait(300);
  EXPECT_FALSE(AlertShown());
  plug->CloseWindow();
  ASSERT_TRUE(plug->OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(window->Window()))));
  {
    IPlugTaskThread::ScopeLock lock;
    ui = dynamic_cast<IGraphicsLinux*>(plug->GetUI());
    editorWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ui->GetWindow()));
    ui->ForAllControlsFunc([this](IControl* c) {
      if (auto* a = dynamic_cast<SpaceFallbackAlert*>(c)) alert = a;
    });
  }
  Wait(300);
  EXPECT_FALSE(AlertShown());
}

TEST_F(EditorWindowGui, TheCornerGrowsTheEditorWithAHostThatGrowsItsWindow)
{
  ResizeHost host(ResizeHost::Grows);
  Open(host);
  DismissAlert();
  {
    IPlugTaskThread::ScopeLock lock;
    ASSERT_NE(ui->GetCornerResizer(), nullptr);
  }
  DragCorner(host, 900, 675);
  ASSERT_FALSE(host.requests.empty()) << "the host was never asked";
  const float scale = SettleAt(host, 900.f / 800.f);
  EXPECT_NEAR(scale, 900.f / 800.f, 0.02f);
  int width = 0, height = 0;
  WindowSize(width, height);
  // The window and the drawing agree: the corner stays where the hand can reach it.
  EXPECT_EQ(host.requests.back(), std::make_pair(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
  EXPECT_EQ(width, static_cast<int>(800.f * scale));
  EXPECT_EQ(height, static_cast<int>(600.f * scale));
  EXPECT_FALSE(WriteScreenPNG("resizer-host-grows").empty());

  // The corner, now at the grown window's corner, is in reach: dragged back in, the
  // editor shrinks with its window.
  DragCornerFrom(host, width - 3, height - 3, 760, 570);
  const float smaller = SettleAt(host, 760.f / 800.f);
  EXPECT_NEAR(smaller, 760.f / 800.f, 0.02f);
  WindowSize(width, height);
  EXPECT_EQ(width, static_cast<int>(800.f * smaller));
  EXPECT_EQ(height, static_cast<int>(600.f * smaller));
}

TEST_F(EditorWindowGui, TheCornerLeavesTheEditorWholeWhenTheHostRefuses)
{
  ResizeHost host(ResizeHost::Refuses);
  Open(host);
  DismissAlert();
  DragCorner(host, 900, 675);
  ASSERT_FALSE(host.requests.empty()) << "the host was never asked";
  EXPECT_FLOAT_EQ(DrawScale(), 1.f) << "a refused size must not scale the drawing past the window";
  int width = 0, height = 0;
  WindowSize(width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  {
    IPlugTaskThread::ScopeLock lock;
    ASSERT_NE(ui->GetCornerResizer(), nullptr);
    EXPECT_EQ(ui->GetCornerResizer()->GetRECT().R, 800.f) << "the corner stays in reach";
  }
  EXPECT_FALSE(WriteScreenPNG("resizer-host-refuses").empty());
}

TEST_F(EditorWindowGui, AHostWithoutResizeRequestsGetsNoCorner)
{
  ResizeHost host(ResizeHost::NoResize);
  Open(host);
  DismissAlert();
  {
    IPlugTaskThread::ScopeLock lock;
    EXPECT_EQ(ui->GetCornerResizer(), nullptr);
  }
  DragCorner(host, 900, 675);
  EXPECT_FLOAT_EQ(DrawScale(), 1.f);
  int width = 0, height = 0;
  WindowSize(width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
}
} // namespace
