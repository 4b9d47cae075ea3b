/*
 * Runs real X11 editor windows against an Xvfb server and checks embedding, GL drawing, image
 * puts, event records and behaviour after the host window is gone. The fixture shares one server
 * across the suite, while each test gets its own platform and host window. A test opens child
 * windows of the host, pumps the platform's event queue where it has to wait for a condition, then
 * compares the records taken or asks the server through the host's separate connection. GL calls
 * need the context that DrawBegin makes current on the calling thread and the outermost DrawEnd
 * releases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "platform/linux/GLFunctions.h"
#include "platform/linux/PlatformX11.h"
#include "tests/platform/linux/X11TestSupport.h"
#include "tests/platform/linux/XvfbServer.h"

namespace
{
#ifndef GL_MAJOR_VERSION
#define GL_MAJOR_VERSION 0x821B
#define GL_MINOR_VERSION 0x821C
#endif
#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif

class WindowGLTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { sServer = new XvfbServer(); }
  static void TearDownTestSuite()
  {
    delete sServer;
    sServer = nullptr;
  }
  void SetUp() override
  {
    ASSERT_TRUE(sServer && sServer->IsRunning()) << "Xvfb did not start";
    platform.reset(PlatformX11::Create());
    ASSERT_NE(platform, nullptr);
    host = std::make_unique<TestHost>();
    ASSERT_TRUE(host->IsOpen());
  }
  void TearDown() override
  {
    // Windows go first, while the platform that made them and the host connection still exist. A
    // test that closes a window itself must take it out of the list, or it would be closed twice
    // here.
    for (X11Window* window : windows) window->Close();
    host.reset();
    platform.reset();
  }

  X11Window* Open(const WindowOptions& options)
  {
    X11Window* window = platform->CreateWindow(options);
    if (window) windows.push_back(window);
    return window;
  }

  // Static because the suite hooks are static and googletest builds a new fixture object for each
  // test.
  static XvfbServer* sServer;
  std::unique_ptr<PlatformX11> platform;
  std::unique_ptr<TestHost> host;
  std::vector<X11Window*> windows;
};
XvfbServer* WindowGLTest::sServer = nullptr;

// The records about the window itself; the pointer's enter and leave and exposes come and
// go with where the server's pointer happens to be.
bool IsStructureRecord(const SDL_Event& event)
{
  switch (event.type)
  {
    case SDL_EVENT_WINDOW_SHOWN:
    case SDL_EVENT_WINDOW_HIDDEN:
    case SDL_EVENT_WINDOW_MOVED:
    case SDL_EVENT_WINDOW_RESIZED:
    case SDL_EVENT_WINDOW_DESTROYED: return true;
    default: return false;
  }
}

std::vector<SDL_Event> TakeStructureRecords(X11Window& window)
{
  std::vector<SDL_Event> records;
  // Empties the window's whole queue; records of other kinds are dropped, not kept for a later
  // call.
  for (const SDL_Event& event : TakeEvents(window))
    if (IsStructureRecord(event)) records.push_back(event);
  return records;
}
} // namespace

TEST_F(WindowGLTest, EditorWindowIsAnEmbeddedChildWithAGL33CoreContext)
{
  X11Window* window = Open(EditorWindowOptions(host->Window()));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Real().HasContext());
  EXPECT_EQ(platform->Xcb().GLFunctionsState(), XcbPlatform::kGLLoaded);

  int x = -1, y = -1, width = 0, height = 0;
  ASSERT_TRUE(host->Geometry(window->GetHandle(), &x, &y, &width, &height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(host->ParentOf(window->GetHandle()), host->Window());

  uint32_t type = 0;
  const uint32_t xembedInfo = host->InternAtom("_XEMBED_INFO");
  // The XEMBED standard puts a version and a flags word here. Flags of 0 leave the mapped bit
  // clear, so the window starts out not asking to be shown.
  EXPECT_EQ(host->Property32(window->GetHandle(), xembedInfo, &type), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(type, xembedInfo);

  ASSERT_TRUE(window->DrawBegin());
  GLint major = 0, minor = 0, profile = 0;
  gGL.glGetIntegerv(GL_MAJOR_VERSION, &major);
  gGL.glGetIntegerv(GL_MINOR_VERSION, &minor);
  gGL.glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Turns 3.3 into 33 and 4.6 into 46; a driver may hand out a newer version than the one asked
  // for.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  window->DrawEnd();
  EXPECT_EQ(gGlx.glXGetCurrentContext(), nullptr);
}

TEST_F(WindowGLTest, ClearedColourReadsBack)
{
  X11Window* window = Open(EditorWindowOptions(host->Window()));
  ASSERT_NE(window, nullptr);
  window->SetVisible(true);
  // Waits for the mapping, since pixels read from an unmapped window are undefined.
  ASSERT_TRUE(PumpUntil(*platform, [&] { return window->IsVisible(); }));

  ASSERT_TRUE(window->DrawBegin());
  gGL.glViewport(0, 0, 800, 600);
  gGL.glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  gGL.glClear(GL_COLOR_BUFFER_BIT);
  gGL.glFinish();
  unsigned char pixel[4] = {};
  gGL.glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  window->DrawEnd();

  // 0.25, 0.5 and 0.75 of 255 are 63.75, 127.5 and 191.25; the tolerance of 1 allows for rounding
  // either way.
  EXPECT_NEAR(pixel[0], 64, 1);
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_NEAR(pixel[2], 191, 1);
  EXPECT_EQ(pixel[3], 255);
}

TEST_F(WindowGLTest, PutImageRectShowsThatRectangleOfTheImageInPlaceWithoutAContext)
{
  X11Window* window = Open(EditorWindowOptions(host->Window()));
  ASSERT_NE(window, nullptr);
  window->SetVisible(true);
  ASSERT_TRUE(PumpUntil(*platform, [&] { return window->IsVisible(); }));

  // Rows wider than the picture, as cairo may lay them out, and no pixel like its neighbours.
  constexpr int kW = 800, kH = 600, kStride = kW * 4 + 32;
  // The salt is XORed in, so with 0x5A5A5A every pixel differs from its unsalted value: x = 1, y =
  // 0 gives 0x000083 before and 0x5A5AD9 after. A put that misses a pixel or hits one too many is
  // therefore seen.
  auto pixel = [](int x, int y, uint32_t salt) { return ((x * 131u + y * 7919u) ^ salt) & 0xFFFFFFu; };
  auto image = [&](uint32_t salt) {
    // Each row ends in 32 spare zero bytes; a put that took rows as 3200 bytes instead of 3232
    // would shear the picture.
    std::vector<uint8_t> rows(static_cast<size_t>(kStride) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
      {
        const uint32_t p = pixel(x, y, salt) | 0xFF000000u;
        std::memcpy(&rows[static_cast<size_t>(y) * kStride + static_cast<size_t>(x) * 4], &p, 4);
      }
    return rows;
  };
  const std::vector<uint8_t> before = image(0), after = image(0x5A5A5Au);

  // shared picks shared memory over the socket, and bandBytes caps one socket request. A 301-pixel
  // row is 1204 bytes, so 301 * 4 * 17 + 5 = 20473 holds 17 whole rows, the 5 spare bytes not
  // being enough for another. The first piece of 203 / 3 = 67 rows then takes three bands of 17
  // and one of 16; the remaining 136 rows are eight full bands.
  struct Case
  {
    const char* what;
    int x, y, w, h;
    bool shared;
    size_t bandBytes;
  };
  const Case cases[] = {
    {"the whole window through shared memory", 0, 0, kW, kH, true, RealWindow::kPutBandBytes},
    {"a rectangle through shared memory", 120, 75, 301, 203, true, RealWindow::kPutBandBytes},
    {"the whole window through the socket in one request", 0, 0, kW, kH, false, RealWindow::kPutBandBytes},
    {"a rectangle in bands of 17 rows and a shorter last one", 120, 75, 301, 203, false, 301 * 4 * 17 + 5},
    {"the last column, a row per request", kW - 1, 0, 1, kH, false, 4},
  };
  xcb_connection_t* server = platform->Xcb().GetConnection();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(window->Real().DrawDepth(), 0);
    // Repaints everything with the first image, so nothing left by the previous case can pass for
    // a correct put.
    ASSERT_TRUE(window->PutImageRect(before.data(), kStride, 0, 0, kW, kH, c.shared));
    // In two pieces, as a frame puts its regions: the second lies further on in shared memory.
    const int top = c.h / 3;
    ASSERT_TRUE(window->PutImageRect(after.data(), kStride, c.x, c.y, c.w, top, c.shared, c.bandBytes));
    ASSERT_TRUE(window->PutImageRect(after.data(), kStride, c.x, c.y + top, c.w, c.h - top, c.shared, c.bandBytes));
    // The server handles one connection's requests in order, so this reply can only follow the
    // puts. The read below goes over the host's connection, which has no order relative to this
    // one.
    free(xcb_get_input_focus_reply(server, xcb_get_input_focus(server), nullptr)); // the puts are done
    if (c.shared)
    {
      EXPECT_TRUE(window->Real().SharesImageMemory()) << "a local server takes shared memory";
    }

    xcb_get_image_reply_t* reply = xcb_get_image_reply(
      host->Connection(),
      xcb_get_image(host->Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, window->GetHandle(), 0, 0, kW, kH, ~0u), nullptr);
    ASSERT_NE(reply, nullptr);
    ASSERT_GE(xcb_get_image_data_length(reply), kW * kH * 4);
    const auto* shown = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
      {
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        // The top byte is masked off because only 24 bits carry colour. wrong++ runs only on a
        // mismatch, so the first bad position is kept while all of them are counted.
        if ((shown[y * kW + x] & 0xFFFFFFu) != pixel(x, y, inside ? 0x5A5A5Au : 0u) && wrong++ == 0)
        {
          firstX = x;
          firstY = y;
        }
      }
    free(reply);
    EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
  }
}

TEST_F(WindowGLTest, NestedBracketsBindOnceAndReleaseAtTheOutermostEnd)
{
  X11Window* window = Open(EditorWindowOptions(host->Window()));
  ASSERT_NE(window, nullptr);
  RealWindow& real = window->Real();

  ASSERT_TRUE(window->DrawBegin());
  const GLXContext context = gGlx.glXGetCurrentContext();
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(window->DrawBegin());
  EXPECT_EQ(real.DrawDepth(), 2);
  window->DrawEnd();
  EXPECT_EQ(gGlx.glXGetCurrentContext(), context); // still current inside the outer bracket

  // Another thread is refused while this one draws, and its refusal leaves no depth behind.
  bool otherThreadMayDraw = true;
  std::thread([&] { otherThreadMayDraw = window->DrawBegin(); }).join();
  EXPECT_FALSE(otherThreadMayDraw);
  EXPECT_EQ(real.DrawDepth(), 1);

  window->DrawEnd();
  EXPECT_EQ(real.DrawDepth(), 0);
  EXPECT_EQ(gGlx.glXGetCurrentContext(), nullptr);
  window->DrawEnd(); // unmatched: ignored
  EXPECT_EQ(real.DrawDepth(), 0);

  // Drawing moves to another thread once this one released the context.
  bool drewOnOtherThread = false;
  // A GLX context can be current on only one thread at a time, so this depends on the outermost
  // DrawEnd having let go of it.
  std::thread([&] {
    drewOnOtherThread = window->DrawBegin();
    if (drewOnOtherThread) window->DrawEnd();
  }).join();
  EXPECT_TRUE(drewOnOtherThread);
}

TEST_F(WindowGLTest, SecondWindowReusesTheLoadedFunctions)
{
  X11Window* first = Open(EditorWindowOptions(host->Window()));
  ASSERT_NE(first, nullptr);
  // A copy of the global table taken before the second window opens, to compare against
  // afterwards.
  const GLFunctions loaded = gGL;
  X11Window* second = Open(EditorWindowOptions(host->Window(), 400, 300));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(platform->Xcb().GLFunctionsState(), XcbPlatform::kGLLoaded);
  EXPECT_EQ(gGL.glClear, loaded.glClear);
  EXPECT_EQ(platform->Xcb().WindowCount(), 2u);
  EXPECT_NE(first->GetHandle(), second->GetHandle());
}

TEST_F(WindowGLTest, XembedPropertyShowsTheWindowAndMapUnmapAreReported)
{
  X11Window* window = Open(EditorWindowOptions(host->Window()));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsVisible());
  // The property set at creation comes back as a change notification, which shows the window.
  ASSERT_TRUE(PumpUntil(*platform, [&] { return window->IsVisible(); }));
  EXPECT_EQ(Kinds(TakeStructureRecords(*window)), (std::vector<uint32_t>{SDL_EVENT_WINDOW_SHOWN}));

  // Had this repeated call led to a record, it would stand before HIDDEN in the list checked
  // below.
  window->SetVisible(true); // already shown: nothing is sent
  window->SetVisible(false);
  ASSERT_TRUE(PumpUntil(*platform, [&] { return !window->IsVisible(); }));
  EXPECT_EQ(Kinds(TakeStructureRecords(*window)), (std::vector<uint32_t>{SDL_EVENT_WINDOW_HIDDEN}));
}

TEST_F(WindowGLTest, ResizeAndMoveComeBackAsRecords)
{
  X11Window* window = Open(EditorWindowOptions(host->Window()));
  ASSERT_NE(window, nullptr);
  window->SetVisible(true);
  ASSERT_TRUE(PumpUntil(*platform, [&] { return window->IsVisible(); }));
  // Drops the records of showing the window, so the lists below hold only what the resize and the
  // move cause.
  TakeEvents(*window);

  // Resizing also exposes the window; only the structure records matter here.
  std::vector<SDL_Event> events;
  // PumpUntil calls this between pumps and taking records empties the queue, so they are gathered
  // in events across calls.
  auto collectStructure = [&] {
    for (const SDL_Event& event : TakeStructureRecords(*window)) events.push_back(event);
    return !events.empty();
  };
  window->Resize(640, 480);
  ASSERT_TRUE(PumpUntil(*platform, collectStructure));
  ASSERT_EQ(Kinds(events), (std::vector<uint32_t>{SDL_EVENT_WINDOW_RESIZED})); // the position did not change
  EXPECT_EQ(events[0].window.data1, 640);
  EXPECT_EQ(events[0].window.data2, 480);
  EXPECT_EQ(events[0].common.windowID, window->GetHandle());

  // The negative x comes back as 0 while y keeps its 10.
  window->Move(-5, 10);
  events.clear();
  ASSERT_TRUE(PumpUntil(*platform, collectStructure));
  ASSERT_EQ(Kinds(events), (std::vector<uint32_t>{SDL_EVENT_WINDOW_MOVED}));
  EXPECT_EQ(events[0].window.data1, 0);
  EXPECT_EQ(events[0].window.data2, 10);
}

TEST_F(WindowGLTest, HostDestroyingItsWindowFirstNeverEndsTheProcess)
{
  X11Window* window = Open(EditorWindowOptions(host->Window()));
  ASSERT_NE(window, nullptr);
  window->SetVisible(true);
  ASSERT_TRUE(PumpUntil(*platform, [&] { return window->IsVisible(); }));

  host->DestroyWindow(); // takes our child window with it
  platform->ProcessEvents();
  // Every request now names a window that is gone; Xlib's default handler would exit.
  window->Resize(300, 200);
  window->Move(3, 4);
  window->SetCursorGrabbed(true);
  window->SetCursorGrabbed(false);
  window->SetCursorVisible(false);
  window->RequestFocus();
  window->SetTitle("gone");
  // Drawing may be refused or go through here; what counts is that the depth is back at 0 below.
  if (window->DrawBegin())
  {
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    window->DrawEnd();
  }
  window->MoveMouse(kMouseMoveWindow, 1, 1);
  // X errors arrive asynchronously, so the queue is run once more to take in those caused by the
  // calls above.
  platform->Xcb().ProcessEventQueue(50);
  EXPECT_EQ(window->Real().DrawDepth(), 0);
  // Keeps TearDown from closing the window again.
  windows.clear();
  window->Close();
  EXPECT_EQ(platform->Xcb().WindowCount(), 0u);
}

TEST_F(WindowGLTest, AfterAFailedFunctionLoadNoGLWindowIsMade)
{
  // Sets the failed state by hand, as no real load failure is produced here. The state must
  // persist, so that the second attempt gives null as well.
  platform->Xcb().GLFunctionsState() = XcbPlatform::kGLLoadFailed;
  EXPECT_EQ(Open(EditorWindowOptions(host->Window())), nullptr);
  EXPECT_EQ(Open(EditorWindowOptions(host->Window())), nullptr); // and not on a later try either
  EXPECT_EQ(platform->Xcb().WindowCount(), 0u);

  WindowOptions plain = EditorWindowOptions(host->Window());
  // Major version 0 asks for a window without a GL context.
  plain.glMajor = 0;
  EXPECT_NE(Open(plain), nullptr); // windows without GL do not depend on it
}
