// Translation of X events into the window's SDL_Event records.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <cstring>

#include "platform/linux/RealWindow.h"
#include "platform/linux/X11KeyMap.h"
#include "platform/linux/XcbPlatform.h"

// Zeroes all 128 bytes, so members a caller does not set, such as `timestamp` or `which`, reach
// the consumer as 0. `common` opens each record type, so type and window can be set here before
// the caller fills in the rest.
SDL_Event RealWindow::MakeEvent(uint32_t type) const
{
  SDL_Event event;
  std::memset(&event, 0, sizeof(event));
  event.common.type = type;
  event.common.windowID = mWindow;
  return event;
}

// Events come from XcbPlatform::ProcessXEvent, which has already picked the window, and leave as
// records through Queue. The event still belongs to the event loop, which frees it after this
// returns, so no pointer to it may be kept.
int RealWindow::ProcessXEvent(const xcb_generic_event_t* event)
{
  if (!event) return 0;
  // The top bit marks an event that another client sent; the low seven bits hold the type. A sent
  // ConfigureNotify (22) arrives as 150 and still reaches its case.
  const bool sentByClient = (event->response_type & 0x80) != 0;
  switch (event->response_type & 0x7f)
  {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      // Press and release share one layout in XCB, so one cast serves both and only the type tells
      // them apart.
      TranslateKey(*reinterpret_cast<const xcb_key_press_event_t*>(event),
                   (event->response_type & 0x7f) == XCB_KEY_PRESS);
      break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
      TranslateButton(*reinterpret_cast<const xcb_button_press_event_t*>(event),
                      (event->response_type & 0x7f) == XCB_BUTTON_PRESS);
      break;
    case XCB_MOTION_NOTIFY: TranslateMotion(*reinterpret_cast<const xcb_motion_notify_event_t*>(event)); break;
    case XCB_ENTER_NOTIFY: Queue(MakeEvent(SDL_EVENT_WINDOW_MOUSE_ENTER)); break;
    case XCB_LEAVE_NOTIFY: Queue(MakeEvent(SDL_EVENT_WINDOW_MOUSE_LEAVE)); break;
    case XCB_FOCUS_IN: Queue(MakeEvent(SDL_EVENT_WINDOW_FOCUS_GAINED)); break;
    case XCB_FOCUS_OUT: Queue(MakeEvent(SDL_EVENT_WINDOW_FOCUS_LOST)); break;
    case XCB_EXPOSE:
      // A burst of exposes ends with count 0: one repaint covers it.
      if (reinterpret_cast<const xcb_expose_event_t*>(event)->count == 0) Queue(MakeEvent(SDL_EVENT_WINDOW_EXPOSED));
      break;
    case XCB_DESTROY_NOTIFY: Queue(MakeEvent(SDL_EVENT_WINDOW_DESTROYED)); break;
    case XCB_UNMAP_NOTIFY:
      // Testing mShown queues a record only on a change: a second unmap while hidden adds nothing.
      if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == mWindow && mShown)
      {
        mShown = false;
        Queue(MakeEvent(SDL_EVENT_WINDOW_HIDDEN));
      }
      break;
    case XCB_MAP_NOTIFY:
      if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == mWindow && !mShown)
      {
        mShown = true;
        Queue(MakeEvent(SDL_EVENT_WINDOW_SHOWN));
      }
      break;
    case XCB_CONFIGURE_NOTIFY:
      TranslateConfigure(*reinterpret_cast<const xcb_configure_notify_event_t*>(event), sentByClient);
      break;
    case XCB_PROPERTY_NOTIFY:
      if (reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == mPlatform.Atoms()[AtomSet::XEMBED_INFO])
        SetVisible(true);
      break;
    default: break;
  }
  return 0;
}

// Rebuilds an Xlib XKeyEvent from the XCB fields, because XLookupString takes that form. Without a
// display both lookups are skipped, and the record goes out with key 0 and empty text.
void RealWindow::TranslateKey(const xcb_key_press_event_t& key, bool pressed)
{
  // X reports the modifiers as they were just before the event, so pressing Shift alone arrives
  // without the Shift bit.
  mPlatform.SetModifiers(key.state);

  Display* display = mPlatform.GetDisplay();
  XKeyEvent xkey{};
  xkey.type = pressed ? KeyPress : KeyRelease;
  xkey.display = display;
  xkey.window = key.event;
  xkey.root = display ? DefaultRootWindow(display) : 0;
  xkey.subwindow = key.child;
  xkey.time = key.time;
  xkey.x = key.event_x;
  xkey.y = key.event_y;
  xkey.x_root = key.root_x;
  xkey.y_root = key.root_y;
  xkey.keycode = key.detail;
  xkey.same_screen = key.same_screen;

  // The virtual key comes from the unmodified keysym, so shift+a is still key 65; the text
  // comes from the lookup with the real modifiers.
  KeySym unmodified = NoSymbol;
  char text[5] = {};
  if (display)
  {
    xkey.state = 0;
    XLookupString(&xkey, text, 4, &unmodified, nullptr);
    // The first lookup wrote characters too. Were they left, a key that gives no text with its
    // modifiers would keep them. The limit of 4 leaves the fifth byte as terminator, since
    // XLookupString adds none.
    std::memset(text, 0, sizeof(text));
    KeySym modified = NoSymbol;
    xkey.state = key.state;
    XLookupString(&xkey, text, 4, &modified, nullptr);
  }

  SDL_Event event = MakeEvent(pressed ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP);
  event.key.key = X11KeysymToVirtualKey(unmodified);
  // The state does not tell left from right, so both bits of a pair are set: Shift with Control
  // gives 0x0003 | 0x00C0 = 0x00C3.
  event.key.mod = static_cast<uint16_t>(((key.state & XCB_MOD_MASK_SHIFT) ? SDL_KMOD_SHIFT : 0) |
                                        ((key.state & XCB_MOD_MASK_CONTROL) ? SDL_KMOD_CTRL : 0) |
                                        ((key.state & XCB_MOD_MASK_1) ? SDL_KMOD_ALT : 0));
  event.key.down = pressed ? 1 : 0;
  event.key.repeat = 0;
  std::memcpy(event.key.text, text, sizeof(text));
  Queue(event);
}

// X reports wheel steps as presses of buttons 4 and 5, so this yields either a button record or a
// wheel record. The release half of a wheel step and higher buttons only update the modifiers.
void RealWindow::TranslateButton(const xcb_button_press_event_t& button, bool pressed)
{
  const uint8_t number = button.detail;
  if (number >= 1 && number <= 3)
  {
    mPlatform.SetModifiers(button.state);
    uint8_t clicks = 1;
    if (number == 1)
    {
      // The operands widen to int before the subtraction, so it cannot overflow. The comparison is
      // strict: a distance of 4 accepts offsets of 0 to 3 pixels on each axis.
      const auto near = [this](int16_t a, int16_t b) {
        return static_cast<uint32_t>(std::abs(a - b)) < mPlatform.DoubleClickDistance();
      };
      // A zero mLastClickTime stands for no earlier click. With a limit of 400, a press at 1000
      // and its release at 1080 both store their time; a press at 1300 comes 220 after that
      // release and counts as the second click.
      const bool completesDoubleClick = pressed && mLastClickTime != 0 &&
                                        button.time - mLastClickTime < mPlatform.DoubleClickTime() &&
                                        near(button.event_x, mLastClick.x) && near(button.event_y, mLastClick.y);
      if (completesDoubleClick)
      {
        clicks = 2;
        mLastClickTime = 0;
      }
      else
      {
        // The interval that counts runs from the last release (or unmatched press).
        mLastClickTime = button.time;
        mLastClick = {button.event_x, button.event_y};
      }
    }
    SDL_Event event = MakeEvent(SDL_EVENT_MOUSE_BUTTON);
    event.button.button = number;
    event.button.down = pressed ? 1 : 0;
    event.button.clicks = clicks;
    event.button.x = button.event_x;
    event.button.y = button.event_y;
    Queue(event);
    return;
  }
  if ((number == 4 || number == 5) && pressed)
  {
    SDL_Event event = MakeEvent(SDL_EVENT_MOUSE_WHEEL);
    event.wheel.amount = number == 4 ? 1.0f : -1.0f;
    event.wheel.x = button.event_x;
    event.wheel.y = button.event_y;
    Queue(event);
    return;
  }
  mPlatform.SetModifiers(button.state);
}

// Reports the position and the offset from the last one. With the anchor at (100, 100), a grabbed
// pointer at (103, 98) reports +3 and -2 and is sent back; the echo only stores (100, 100), so the
// next step is measured from the anchor again.
void RealWindow::TranslateMotion(const xcb_motion_notify_event_t& motion)
{
  // On another screen the protocol sets event_x and event_y to 0, which would look like a jump to
  // the corner.
  if (!motion.same_screen) return;
  const Point previous = mLastPointer;
  mLastPointer = {motion.event_x, motion.event_y};
  // While grabbed the pointer is returned to the anchor after each step: that return is
  // an echo, not a movement.
  if (mGrabbed && mLastPointer.x == mGrabAnchor.x && mLastPointer.y == mGrabAnchor.y) return;

  SDL_Event event = MakeEvent(SDL_EVENT_MOUSE_MOTION);
  // X keeps buttons 1 to 3 in bits 8 to 10, and the shift lines them up with the SDL_BUTTON masks:
  // 0x0500 becomes 5, left and right held.
  event.motion.state = (motion.state >> 8) & 0x7u;
  event.motion.x = motion.event_x;
  event.motion.y = motion.event_y;
  event.motion.xrel = static_cast<float>(motion.event_x - previous.x);
  event.motion.yrel = static_cast<float>(motion.event_y - previous.y);
  Queue(event);

  if (mGrabbed) mPlatform.MoveCursor(*this, kMouseMoveWindow, mGrabAnchor.x, mGrabAnchor.y);
  mPlatform.SetModifiers(motion.state);
}

void RealWindow::TranslateConfigure(const xcb_configure_notify_event_t& configure, bool sentByClient)
{
  // A sent configure event carries root coordinates by convention, while a real one is relative to
  // the parent. Mixing them would make mX and mY jump.
  if (configure.window != mWindow || sentByClient) return;
  // Size and position are compared separately, so a pure move queues no resize record and a
  // repeated notification queues nothing.
  if (configure.width != mWidth || configure.height != mHeight)
  {
    mWidth = configure.width;
    mHeight = configure.height;
    SDL_Event event = MakeEvent(SDL_EVENT_WINDOW_RESIZED);
    event.window.data1 = mWidth;
    event.window.data2 = mHeight;
    Queue(event);
  }
  if (configure.x != mX || configure.y != mY)
  {
    mX = configure.x;
    mY = configure.y;
    SDL_Event event = MakeEvent(SDL_EVENT_WINDOW_MOVED);
    event.window.data1 = mX;
    event.window.data2 = mY;
    Queue(event);
  }
}
