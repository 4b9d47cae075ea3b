/*
 * Runs the X11 platform layer against real Xvfb servers and checks connection, window creation,
 * the shared platform and X error routing. The fixture's tests share one server, and a platform
 * finds its server through DISPLAY. That variable, gPlatform and Xlib's error handler belong to
 * the whole process, so the order of steps inside a test matters, and a test that changes DISPLAY
 * puts it back. The remaining tests stand outside the fixture: one has no reachable server, one
 * starts a server of its own, and one replaces lsusb with a stub.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/GLFunctions.h"
#include "platform/linux/PlatformX11.h"
#include "tests/platform/linux/StubPrograms.h"
#include "tests/platform/linux/X11TestSupport.h"
#include "tests/platform/linux/XvfbServer.h"

namespace
{
class PlatformX11Test : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { sServer = new XvfbServer(); }
  static void TearDownTestSuite()
  {
    delete sServer;
    sServer = nullptr;
  }
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a server.
  void SetUp() override { ASSERT_TRUE(sServer && sServer->IsRunning()) << "Xvfb did not start"; }

  static XvfbServer* sServer;
};
XvfbServer* PlatformX11Test::sServer = nullptr;
} // namespace

TEST_F(PlatformX11Test, ConnectsWithAtomsScreensAndGlx)
{
  std::unique_ptr<PlatformX11> platform(PlatformX11::Create());
  ASSERT_NE(platform, nullptr);
  XcbPlatform& xcb = platform->Xcb();
  EXPECT_TRUE(xcb.IsConnected());
  EXPECT_EQ(xcb.GlxState(), XcbPlatform::kGlxLoaded);

  TestHost host;
  ASSERT_TRUE(host.IsOpen());
  for (int i = 0; i < AtomSet::kCount; ++i)
  {
    EXPECT_NE(xcb.Atoms().atoms[i], 0u) << AtomSet::atom_names[i];
    // A server gives one name the same atom on every connection, so the host's separate connection
    // can confirm each id and its place in the table.
    EXPECT_EQ(xcb.Atoms().atoms[i], host.InternAtom(AtomSet::atom_names[i])) << AtomSet::atom_names[i];
  }
  EXPECT_STREQ(AtomSet::atom_names[AtomSet::XEMBED_INFO], "_XEMBED_INFO");
  EXPECT_STREQ(AtomSet::atom_names[AtomSet::NET_WM_WINDOW_TYPE_NORMAL], "_NET_WM_WINDOW_TYPE_NORMAL");

  ASSERT_EQ(xcb.Screens().size(), 1u);
  EXPECT_TRUE(xcb.CheckScreenIsTrueColor(0));
  // With a single screen, index 1 is just past the end and must give false.
  EXPECT_FALSE(xcb.CheckScreenIsTrueColor(1));
  EXPECT_EQ(xcb.WindowToScreen(host.Window()), 0);
  EXPECT_EQ(xcb.WindowToScreen(0x7ffffff), -1);

  int x = -1, y = -1;
  EXPECT_TRUE(xcb.GetCursorPosition(&x, &y));
  EXPECT_GE(x, 0);
  EXPECT_FALSE(platform->IsShiftDown());
}

TEST_F(PlatformX11Test, RefusedAndBrokenWindowRequestsGiveNull)
{
  std::unique_ptr<PlatformX11> platform(PlatformX11::Create());
  ASSERT_NE(platform, nullptr);
  TestHost host;

  WindowOptions refused = EditorWindowOptions(host.Window());
  refused.flags = kWindowFlagRefuse;
  EXPECT_EQ(platform->CreateWindow(refused), nullptr);

  // A parent that does not exist: nothing is created and nothing is left in the list.
  EXPECT_EQ(platform->CreateWindow(EditorWindowOptions(0x7ffffff)), nullptr);
  // The same missing parent again, now without asking for GL, so the failure is also covered when
  // no context is involved.
  WindowOptions plain = EditorWindowOptions(0x7ffffff);
  plain.glMajor = 0;
  EXPECT_EQ(platform->CreateWindow(plain), nullptr);
  EXPECT_EQ(platform->Xcb().WindowCount(), 0u);

  // Only the parent changes from the refused request, so the success here pins the earlier failure
  // on the parent.
  plain.parent = host.Window();
  X11Window* basic = platform->CreateWindow(plain);
  ASSERT_NE(basic, nullptr);
  EXPECT_FALSE(basic->Real().HasContext());
  EXPECT_TRUE(basic->DrawBegin()); // no GL: the bracket always opens
  basic->DrawEnd();
  basic->Close();
  EXPECT_EQ(platform->Xcb().WindowCount(), 0u);
}

TEST_F(PlatformX11Test, SharedPlatformIsCreatedOnceAndRetriedAfterFailure)
{
  const std::string display = sServer->Display();
  // The failing call has to come before the first success, because a platform once shared is
  // handed out again and would hide the failure.
  unsetenv("DISPLAY");
  EXPECT_EQ(PlatformX11::Shared(), nullptr);
  EXPECT_EQ(gPlatform, nullptr);

  setenv("DISPLAY", display.c_str(), 1);
  PlatformX11* first = PlatformX11::Shared();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PlatformX11::Shared(), first); // every editor of every instance shares it
  EXPECT_EQ(gPlatform, first);
}

namespace
{
// An Xlib error handler is a plain function with no user data, so the count has to live outside
// the test.
int sHostErrors = 0;
int CountingHostHandler(Display*, XErrorEvent*)
{
  ++sHostErrors;
  return 0;
}
} // namespace

TEST_F(PlatformX11Test, XErrorsOnOurDisplayAreSwallowedAndTheHostsStillReachItsHandler)
{
  Display* hostDisplay = XOpenDisplay(nullptr);
  ASSERT_NE(hostDisplay, nullptr);
  XSetErrorHandler(CountingHostHandler);
  std::unique_ptr<PlatformX11> platform(PlatformX11::Create());
  ASSERT_NE(platform, nullptr);

  sHostErrors = 0;
  Display* ours = platform->Xcb().GetDisplay();
  XMapWindow(ours, 0x7ffffff); // BadWindow
  // Xlib buffers requests and errors arrive later; XSync waits until the server has handled them,
  // so the count is final when it is read.
  XSync(ours, False);
  EXPECT_EQ(sHostErrors, 0);

  XMapWindow(hostDisplay, 0x7ffffff);
  XSync(hostDisplay, False);
  EXPECT_EQ(sHostErrors, 1);

  platform.reset();
  XCloseDisplay(hostDisplay);
}

TEST(PlatformX11NoServer, MissingDisplayFailsCleanly)
{
  const char* previous = std::getenv("DISPLAY");
  // Copied because changing the environment may invalidate the pointer from getenv; afterwards the
  // pointer only tells whether DISPLAY was set.
  const std::string saved = previous ? previous : "";
  unsetenv("DISPLAY");
  EXPECT_EQ(PlatformX11::Create(), nullptr);
  setenv("DISPLAY", ":4093", 1); // nobody listens there
  EXPECT_EQ(PlatformX11::Create(), nullptr);
  if (previous)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

TEST(PlatformX11NoXFixes, PrintsTheMessageAndFails)
{
  XvfbServer server(false);
  ASSERT_TRUE(server.IsRunning());
  // The second attempt shows that a failed creation leaves nothing behind that would silence the
  // message or change the result.
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    testing::internal::CaptureStdout();
    PlatformX11* platform = PlatformX11::Create();
    // The capture ends before the checks, so a failure message from gtest still reaches the
    // output.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(platform, nullptr);
    EXPECT_EQ(printed, "Unable to load xfixes extension: codes 0,0\n");
  }
}

TEST(XcbPlatformProbe, VirtualMachineProbeRunsOnce)
{
  StubPrograms stubs;
  stubs.AddRecorder("lsusb", "Bus 001 Device 003: ID 0e0f:0003 VMware, Inc. Virtual Mouse\n");
  XcbPlatform platform;
  EXPECT_TRUE(platform.TestInVM());
  EXPECT_EQ(stubs.Args("lsusb"), (std::vector<std::string>{"lsusb", "-d", "0e0f:"}));
  // The stub now prints nothing: the first platform keeps its earlier answer, while a new one runs
  // the probe itself and gets false, so the result is stored per object.
  stubs.AddRecorder("lsusb", "");
  EXPECT_TRUE(platform.TestInVM()); // the stored answer

  XcbPlatform other;
  EXPECT_FALSE(other.TestInVM());
}
