/*
 * Checks how X events turn into the records an editor window queues, and how keysyms map to
 * virtual keys. The whole suite shares one X server, while each test gets its own platform, host
 * window and child window. A test fills in an event structure, hands it to the router through
 * Feed, then takes the queue and compares kinds, order and values. Times and positions come from
 * the made-up events, so double clicks need no real waiting. Taking also empties the queue, which
 * lets one test run several rounds.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <memory>
#include <mutex>

#include "platform/linux/PlatformX11.h"
#include "platform/linux/X11KeyMap.h"
#include "tests/platform/linux/X11TestSupport.h"
#include "tests/platform/linux/XvfbServer.h"

namespace
{
constexpr uint16_t kShift = XCB_MOD_MASK_SHIFT, kControl = XCB_MOD_MASK_CONTROL, kAlt = XCB_MOD_MASK_1;
constexpr uint16_t kLeftHeld = XCB_BUTTON_MASK_1, kRightHeld = XCB_BUTTON_MASK_3;

// X events built by hand and fed to the platform's router, as the server would send them.
class EventTranslationTest : public ::testing::Test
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
    // A fatal failure here skips the test body but TearDown still runs, which is why it checks the
    // window for null.
    ASSERT_TRUE(sServer && sServer->IsRunning()) << "Xvfb did not start";
    platform.reset(PlatformX11::Create());
    ASSERT_NE(platform, nullptr);
    host = std::make_unique<TestHost>();
    window = platform->CreateWindow(EditorWindowOptions(host->Window()));
    ASSERT_NE(window, nullptr);
    id = window->GetHandle();
    // Let the server's own notifications (the window showing itself) pass first.
    ASSERT_TRUE(PumpUntil(*platform, [&] { return window->IsVisible(); }));
    // Empties the queue, because the tests compare exact event counts and positions in the list.
    TakeEvents(*window);
  }
  void TearDown() override
  {
    // The window goes first, while its parent in the host and the platform that created it still
    // exist. The fixture holds only a plain pointer to it and never deletes it.
    if (window) window->Close();
    host.reset();
    platform.reset();
  }

  void Feed(const void* event)
  {
    // The test thread enters the router directly, so it holds the connection's mutex for the
    // length of the call.
    std::lock_guard lock(platform->Xcb().Mutex());
    platform->Xcb().ProcessXEvent(static_cast<const xcb_generic_event_t*>(event));
  }

  // Coordinates are relative to the window. In the X protocol, state holds the modifiers and
  // buttons as they were just before the event, so a plain press carries 0.
  void Button(bool press, uint8_t button, uint32_t time, int16_t x, int16_t y, uint16_t state = 0)
  {
    xcb_button_press_event_t event{};
    event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    event.detail = button;
    event.time = time;
    event.event = id;
    event.event_x = x;
    event.event_y = y;
    event.state = state;
    event.same_screen = 1;
    Feed(&event);
  }

  // Press and release times are separate because the double click interval is measured from the
  // release.
  void Click(uint8_t button, uint32_t pressTime, uint32_t releaseTime, int16_t x, int16_t y)
  {
    Button(true, button, pressTime, x, y);
    Button(false, button, releaseTime, x, y);
  }

  void Motion(int16_t x, int16_t y, uint16_t state = 0, bool sameScreen = true)
  {
    xcb_motion_notify_event_t event{};
    event.response_type = XCB_MOTION_NOTIFY;
    event.event = id;
    event.event_x = x;
    event.event_y = y;
    event.state = state;
    event.same_screen = sameScreen ? 1 : 0;
    Feed(&event);
  }

  void Key(bool press, KeySym keysym, uint16_t state)
  {
    xcb_key_press_event_t event{};
    event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    // The keycode names a physical key, so Shift has to come through state: XK_a with kShift
    // stands for typing a capital A.
    event.detail = static_cast<uint8_t>(XKeysymToKeycode(platform->Xcb().GetDisplay(), keysym));
    event.event = id;
    event.state = state;
    event.same_screen = 1;
    Feed(&event);
  }

  void Configure(uint32_t eventWindow, uint32_t window, int16_t x, int16_t y, uint16_t width, uint16_t height,
                 bool sentByClient = false)
  {
    xcb_configure_notify_event_t event{};
    // The X server sets the top bit, 0x80, on events that a client sent with SendEvent.
    event.response_type = XCB_CONFIGURE_NOTIFY | (sentByClient ? 0x80 : 0);
    // The first field is the window the event was reported on, the second the one that changed.
    // They differ when a parent hears about its child.
    event.event = eventWindow;
    event.window = window;
    event.x = x;
    event.y = y;
    event.width = width;
    event.height = height;
    Feed(&event);
  }

  std::vector<SDL_Event> Take() { return TakeEvents(*window); }

  static XvfbServer* sServer;
  std::unique_ptr<PlatformX11> platform;
  std::unique_ptr<TestHost> host;
  X11Window* window = nullptr;
  uint32_t id = 0;
};
XvfbServer* EventTranslationTest::sServer = nullptr;

// Gives one click count per press, in order; releases are left out.
std::vector<int> ClicksOf(const std::vector<SDL_Event>& events)
{
  std::vector<int> clicks;
  for (const SDL_Event& event : events)
    if (event.type == SDL_EVENT_MOUSE_BUTTON && event.button.down) clicks.push_back(event.button.clicks);
  return clicks;
}
} // namespace

// A press counts as 2 when it comes soon after the last release and close to it. The accepted
// cases are 250 ms with 10 px in x (1300 - 1050) and 250 ms with 9 px in y (1600 - 1350). The
// rejected ones are 310 ms, and 15 px along either axis. The count stops at 2 and does not reach
// 3.
TEST_F(EventTranslationTest, DoubleClicksCountFromTheLastRelease)
{
  Click(1, 1000, 1050, 100, 100);
  Click(1, 1300, 1350, 110, 100); // 250 ms after the release, 10 px away
  Click(1, 1600, 1650, 110, 109); // a third click soon after is a double click again
  std::vector<SDL_Event> events = Take();
  EXPECT_EQ(ClicksOf(events), (std::vector<int>{1, 2, 2}));
  // Three clicks give six records, press and release in turn. Index 2 is the second press and
  // index 3 its release, which carries a count of 1 although its press carried 2.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[2].button.button, SDL_BUTTON_LEFT);
  EXPECT_EQ(events[2].button.x, 110.0f);
  EXPECT_EQ(events[2].common.windowID, id);
  EXPECT_EQ(events[3].button.down, 0);
  EXPECT_EQ(events[3].button.clicks, 1);

  // Each pair starts long after the one before, so its first click is single. In the two distance
  // cases the gap is only 50 ms, which leaves the distance as the sole reason for a count of 1.
  Click(1, 5000, 5050, 100, 100);
  Click(1, 5360, 5400, 100, 100); // 310 ms
  Click(1, 8000, 8050, 100, 100);
  Click(1, 8100, 8150, 115, 100); // 15 px in x
  Click(1, 9000, 9050, 100, 100);
  Click(1, 9100, 9150, 100, 115); // 15 px in y
  EXPECT_EQ(ClicksOf(Take()), (std::vector<int>{1, 1, 1, 1, 1, 1}));

  // Only 40 ms pass between release and press, at the same point, yet middle and right clicks stay
  // at 1: the double click belongs to the left button.
  Click(2, 12000, 12010, 50, 50);
  Click(2, 12050, 12060, 50, 50);
  Click(3, 13000, 13010, 50, 50);
  Click(3, 13050, 13060, 50, 50);
  events = Take();
  EXPECT_EQ(ClicksOf(events), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(events[0].button.button, SDL_BUTTON_MIDDLE);
  EXPECT_EQ(events[4].button.button, SDL_BUTTON_RIGHT);
}

// X reports a wheel notch as a press and release of button 4 or 5. The press alone gives a record,
// +1 for 4 and -1 for 5, so a notch isn't counted twice. Button 8 queues nothing, but its state
// still updates the Shift flag.
TEST_F(EventTranslationTest, WheelNotchesAndOtherButtons)
{
  Button(true, 4, 10, 30, 40);
  Button(false, 4, 20, 30, 40);
  Button(true, 5, 30, 31, 41);
  Button(false, 5, 40, 31, 41);
  Button(true, 8, 50, 0, 0, kShift); // only the modifiers change
  std::vector<SDL_Event> events = Take();
  ASSERT_EQ(Kinds(events), (std::vector<uint32_t>{SDL_EVENT_MOUSE_WHEEL, SDL_EVENT_MOUSE_WHEEL}));
  EXPECT_EQ(events[0].wheel.amount, 1.0f);
  EXPECT_EQ(events[0].wheel.x, 30.0f);
  EXPECT_EQ(events[0].wheel.y, 40.0f);
  EXPECT_EQ(events[1].wheel.amount, -1.0f);
  EXPECT_TRUE(platform->IsShiftDown());
}

// The virtual key is 65 with or without Shift, while the text changes between "A" and "a". A
// function key has a code but empty text: F5 is 112 + 4 = 116.
TEST_F(EventTranslationTest, KeysGiveUnshiftedVirtualKeyAndShiftedText)
{
  Key(true, XK_a, kShift);
  Key(false, XK_a, kShift);
  Key(true, XK_a, 0);
  Key(true, XK_F5, 0);
  Key(true, XK_1, kControl | kAlt); // last: the platform's flags follow the latest event
  std::vector<SDL_Event> events = Take();
  ASSERT_EQ(events.size(), 5u);

  EXPECT_EQ(events[0].type, SDL_EVENT_KEY_DOWN);
  EXPECT_EQ(events[0].key.key, 65u);
  EXPECT_EQ(events[0].key.mod, SDL_KMOD_SHIFT);
  EXPECT_EQ(events[0].key.down, 1);
  EXPECT_EQ(events[0].key.repeat, 0);
  EXPECT_STREQ(events[0].key.text, "A");

  EXPECT_EQ(events[1].type, SDL_EVENT_KEY_UP);
  EXPECT_EQ(events[1].key.key, 65u);
  EXPECT_EQ(events[1].key.down, 0);

  EXPECT_STREQ(events[2].key.text, "a");
  EXPECT_EQ(events[2].key.mod, 0);

  EXPECT_EQ(events[3].key.key, 116u);
  EXPECT_STREQ(events[3].key.text, "");

  EXPECT_EQ(events[4].key.key, 49u);
  EXPECT_EQ(events[4].key.mod, SDL_KMOD_CTRL | SDL_KMOD_ALT);
  EXPECT_TRUE(platform->IsCtrlDown());
  EXPECT_TRUE(platform->IsAltDown());
  EXPECT_FALSE(platform->IsShiftDown());
}

// Several keysyms may share one code, such as the keypad's F4 and F4 at 115, and unmapped ones
// give 0. XK_A is among those, so a caller must look up the unshifted keysym to get 65.
TEST(X11KeyMap, VirtualKeysOfKeysyms)
{
  const std::pair<unsigned long, uint32_t> table[] = {
    {XK_a, 65},
    {XK_z, 90},
    {XK_0, 48},
    {XK_9, 57},
    {XK_space, 32},
    {XK_BackSpace, 8},
    {XK_ISO_Left_Tab, 9},
    {XK_KP_Enter, 13},
    {XK_Shift_R, 16},
    {XK_Control_L, 17},
    {XK_Alt_R, 18},
    {XK_Escape, 27},
    {XK_KP_Prior, 33},
    {XK_Left, 37},
    {XK_KP_Down, 40},
    {XK_Delete, 46},
    {XK_Super_R, 92},
    {XK_KP_0, 96},
    {XK_KP_9, 105},
    {XK_multiply, 106},
    {XK_KP_Divide, 111},
    {XK_KP_Equal, 187},
    {XK_F1, 112},
    {XK_F24, 135},
    {XK_KP_F4, 115},
    {XK_Num_Lock, 144},
    {0x1008FF26 /* XF86Back */, 166},
    {0x1008FF45 /* XF86Launch5 */, 125},
    {0x1008FF49 /* XF86Launch9 */, 129},
    {XK_semicolon, 186},
    {XK_equal, 187},
    {XK_less, 188},
    {XK_underscore, 189},
    {XK_greater, 190},
    {XK_question, 191},
    {XK_asciitilde, 192},
    {XK_braceleft, 219},
    {XK_bar, 220},
    {XK_bracketright, 221},
    {XK_quotedbl, 222},
    {0xFE11 /* ISO_Level5_Shift */, 223},
    {XK_Mode_switch, 225},
    {XK_degree, 226},
    {XK_Multi_key, 230},
    {XK_A, 0},
    {XK_exclam, 0},
    {0, 0},
  };
  for (const auto& [keysym, virtualKey] : table)
    EXPECT_EQ(X11KeysymToVirtualKey(keysym), virtualKey) << std::hex << keysym;
}

// In X, count tells how many expose events are still to follow, so 3, 2, 1, 0 is one complete
// burst. The test requires a single record but not which of the four produces it.
TEST_F(EventTranslationTest, ExposeBurstQueuesOneRecord)
{
  for (uint16_t count : {3, 2, 1, 0})
  {
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = id;
    expose.count = count;
    Feed(&expose);
  }
  EXPECT_EQ(Kinds(Take()), (std::vector<uint32_t>{SDL_EVENT_WINDOW_EXPOSED}));
}

// Size and position are compared separately with the last known values. The first event changes
// only the size, so no move is queued; the last changes both, and the resize comes before the
// move.
TEST_F(EventTranslationTest, ConfigureQueuesOnlyWhatChanged)
{
  Configure(id, id, 0, 0, 640, 480);
  std::vector<SDL_Event> events = Take();
  ASSERT_EQ(Kinds(events), (std::vector<uint32_t>{SDL_EVENT_WINDOW_RESIZED}));
  EXPECT_EQ(events[0].window.data1, 640);
  EXPECT_EQ(events[0].window.data2, 480);

  Configure(id, id, 0, 0, 640, 480);             // nothing new
  Configure(id, id, 7, 8, 640, 480, true);       // sent by another client
  Configure(host->Window(), id, 7, 8, 320, 240); // seen through the parent
  EXPECT_TRUE(Take().empty());

  // These values repeat what the ignored events carried. Both records appear only if those events
  // left the stored size and position untouched.
  Configure(id, id, 7, 8, 320, 240);
  events = Take();
  ASSERT_EQ(Kinds(events), (std::vector<uint32_t>{SDL_EVENT_WINDOW_RESIZED, SDL_EVENT_WINDOW_MOVED}));
  EXPECT_EQ(events[1].window.data1, 7);
  EXPECT_EQ(events[1].window.data2, 8);
}

// Steps are differences from the previous motion: 13 - 10 = 3 and 16 - 20 = -4. The Shift bit goes
// to the platform's flags and stays out of the record's button state.
TEST_F(EventTranslationTest, MotionCarriesButtonsAndSteps)
{
  Motion(10, 20, kLeftHeld);
  Motion(13, 16, kRightHeld | kShift);
  Motion(50, 50, 0, false); // another screen
  std::vector<SDL_Event> events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].motion.state, SDL_BUTTON_LMASK);
  EXPECT_EQ(events[0].motion.xrel, 11.0f); // from (-1, -1) before the first motion
  EXPECT_EQ(events[0].motion.yrel, 21.0f);
  EXPECT_EQ(events[1].motion.state, SDL_BUTTON_RMASK);
  EXPECT_EQ(events[1].motion.x, 13.0f);
  EXPECT_EQ(events[1].motion.xrel, 3.0f);
  EXPECT_EQ(events[1].motion.yrel, -4.0f);
  EXPECT_TRUE(platform->IsShiftDown());
}

// The grab takes the last position, (100, 100), as its anchor, and each step is measured from
// there. Moving to (105, 100) gives 5, the return to the anchor gives no record, and (100, 97)
// gives -3 in y.
TEST_F(EventTranslationTest, GrabbedPointerReportsStepsAndIgnoresItsReturn)
{
  Motion(100, 100);
  // Drops the record of the first motion, which is there only to set the position the grab starts
  // from.
  Take();
  window->SetCursorGrabbed(true);
  EXPECT_TRUE(window->IsCursorGrabbed());
  window->SetCursorGrabbed(true); // already grabbed: nothing

  Motion(105, 100);
  Motion(100, 100); // the echo of the pointer going back to the anchor
  Motion(100, 97);
  std::vector<SDL_Event> events = Take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].motion.xrel, 5.0f);
  EXPECT_EQ(events[0].motion.yrel, 0.0f);
  EXPECT_EQ(events[1].motion.xrel, 0.0f);
  EXPECT_EQ(events[1].motion.yrel, -3.0f);

  window->SetCursorGrabbed(false);
  EXPECT_FALSE(window->IsCursorGrabbed());
  // The same point that was ignored during the grab is reported again once the grab has ended.
  Motion(100, 100);
  EXPECT_EQ(Take().size(), 1u);
}

// Of everything fed here only the enter, the leave and the last destroy reach the queue. The
// exposure of the host's window, the selection request, the error and the null pointer must pass
// without a record or a crash.
TEST_F(EventTranslationTest, RoutingDropsWhatIsNotForAWindowOfOurs)
{
  xcb_expose_event_t expose{};
  expose.response_type = XCB_EXPOSE;
  expose.window = host->Window();
  Feed(&expose);

  xcb_selection_request_event_t selection{};
  selection.response_type = XCB_SELECTION_REQUEST;
  selection.owner = id;
  Feed(&selection);

  xcb_generic_error_t error{};
  // XCB delivers errors through the same path as events and marks them with response type 0.
  error.response_type = 0;
  Feed(&error);
  Feed(nullptr);

  xcb_enter_notify_event_t enter{};
  enter.response_type = XCB_ENTER_NOTIFY;
  enter.event = id;
  Feed(&enter);
  enter.response_type = XCB_LEAVE_NOTIFY;
  Feed(&enter);

  xcb_destroy_notify_event_t destroyed{};
  destroyed.response_type = XCB_DESTROY_NOTIFY;
  destroyed.event = host->Window();
  destroyed.window = id;
  Feed(&destroyed); // reported on the parent: not ours to act on
  destroyed.event = id;
  // Reported on the window itself, the same notice now counts. It is built by hand, so the real X
  // window still exists and TearDown closes it as usual.
  Feed(&destroyed);

  EXPECT_EQ(Kinds(Take()), (std::vector<uint32_t>{SDL_EVENT_WINDOW_MOUSE_ENTER, SDL_EVENT_WINDOW_MOUSE_LEAVE,
                                                  SDL_EVENT_WINDOW_DESTROYED}));
}
