/*
 * Supplies what X11 tests need around the code under test: a host window on its own X connection,
 * helpers that pump and drain a platform window's events, mouse input through xdotool, and a
 * separately spawned probe process. TestHost acts like another program, so its queries show what
 * the server holds rather than what the tested code believes. The probe is steered through files:
 * Open waits for a .ready file that names its window, and Release creates the hold file and waits
 * for the exit.
 */
#include "tests/platform/linux/X11TestSupport.h"

#include "platform/linux/CommandRunner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

TestHost::TestHost(uint16_t width, uint16_t height)
{
  int screenNumber = 0;
  mConnection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(mConnection))
  {
    // xcb_connect returns an object even on failure, and it has to be released. The null
    // mConnection then tells the destructor that nothing is left to close.
    xcb_disconnect(mConnection);
    mConnection = nullptr;
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;
  mWindow = xcb_generate_id(mConnection);
  const uint32_t values[] = {screen->black_pixel};
  xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
  xcb_map_window(mConnection, mWindow);
  // Once this reply is in, the server has handled the requests above, and another connection can
  // use the window's id as a parent.
  std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr)); // sync
}

TestHost::~TestHost()
{
  if (mConnection) xcb_disconnect(mConnection);
}

void TestHost::DestroyWindow()
{
  xcb_destroy_window(mConnection, mWindow);
  std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
}

uint32_t TestHost::InternAtom(const char* name) const
{
  // The 1 means only if it exists, so an unknown name gives 0 instead of creating an atom.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
    mConnection, xcb_intern_atom(mConnection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const uint32_t atom = reply ? reply->atom : 0;
  std::free(reply);
  return atom;
}

std::vector<uint32_t> TestHost::Property32(uint32_t window, uint32_t atom, uint32_t* type) const
{
  std::vector<uint32_t> values;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
    mConnection, xcb_get_property(mConnection, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
  if (!reply) return values;
  if (type) *type = reply->type;
  // A missing property comes back with format 0 and gives an empty list. The value length is in
  // bytes, so 8 bytes make 2 values.
  if (reply->format == 32)
  {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

bool TestHost::Geometry(uint32_t window, int* x, int* y, int* width, int* height) const
{
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr);
  if (!reply) return false;
  *x = reply->x;
  *y = reply->y;
  *width = reply->width;
  *height = reply->height;
  std::free(reply);
  return true;
}

uint32_t TestHost::ParentOf(uint32_t window) const
{
  xcb_query_tree_reply_t* reply = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), nullptr);
  const uint32_t parent = reply ? reply->parent : 0;
  std::free(reply);
  return parent;
}

bool PumpUntil(PlatformX11& platform, const std::function<bool()>& done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done())
  {
    // Checked after done, so a condition that already holds returns true without pumping, and one
    // that becomes true in the last pass still counts.
    if (std::chrono::steady_clock::now() > deadline) return false;
    platform.Xcb().ProcessEventQueue(20);
  }
  return true;
}

std::vector<SDL_Event> TakeEvents(X11Window& window)
{
  std::vector<SDL_Event> events;
  SDL_Event event;
  while (window.PollEvent(&event)) events.push_back(event);
  return events;
}

std::vector<uint32_t> Kinds(const std::vector<SDL_Event>& events)
{
  std::vector<uint32_t> kinds;
  for (const SDL_Event& event : events) kinds.push_back(event.type);
  return kinds;
}

WindowOptions EditorWindowOptions(uint32_t parent, int width, int height)
{
  WindowOptions options;
  options.parent = parent;
  options.glMajor = 3;
  options.glMinor = 3;
  options.width = width;
  options.height = height;
  return options;
}

std::vector<std::string> ProbeEnvironment()
{
  std::vector<std::string> env;
  // Leaves out the inherited entry, so that the variable is not in the list twice. Options already
  // set are kept in front: a=1 becomes a=1:detect_leaks=0, and the later option wins.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
  return env;
}

bool XdotoolClick(const std::string& window, int x, int y, int gapMs)
{
  const auto run = [](std::vector<std::string> argv) {
    SubprocessRequest request;
    request.argv = std::move(argv);
    std::string ignored;
    int exitCode = -1;
    return RunSubprocess(request, ignored, &exitCode) == kRunOk && exitCode == 0;
  };
  const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  if (!run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)})) return false;
  pause(60);
  // gapMs passes after the press and again after the release.
  for (const char* step : {"mousedown", "mouseup"})
  {
    if (!run({"xdotool", step, "1"})) return false;
    pause(gapMs);
  }
  return true;
}

bool Xdotool(std::vector<std::string> args)
{
  args.insert(args.begin(), "xdotool");
  SubprocessRequest request;
  request.argv = std::move(args);
  std::string ignored;
  int exitCode = -1;
  return RunSubprocess(request, ignored, &exitCode) == kRunOk && exitCode == 0;
}

bool XdotoolDrag(const std::string& window, int x0, int y0, int x1, int y1, int steps)
{
  const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  const auto moveTo = [&](int x, int y) {
    return Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  };
  if (!moveTo(x0, y0)) return false;
  pause(60);
  if (!Xdotool({"mousedown", "1"})) return false;
  pause(60);
  // Keeps the interpolation below from dividing by zero.
  steps = steps < 1 ? 1 : steps;
  for (int i = 1; i <= steps; ++i)
  {
    // Multiplying before dividing keeps the steps even and lands exactly on the end: 10 to 20 in 4
    // steps gives 12, 15, 17 and 20.
    if (!moveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)) return false;
    pause(30);
  }
  pause(60);
  return Xdotool({"mouseup", "1"});
}

bool HeldEditorProbe::Open(const std::string& probePath, const std::string& pluginPath, const std::string& dir,
                           const std::vector<std::string>& options)
{
  namespace fs = std::filesystem;
  hold = dir + "/hold";
  std::vector<std::string> args{probePath, pluginPath, dir + "/first.png", "--cycles", "0", "--hold", hold};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<std::string> env = ProbeEnvironment();
  // These hold pointers into args and env, so neither vector may change from here until the spawn.
  // Both lists end in a null pointer, as posix_spawn requires.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // posix_spawn reports failure by returning an error number, not -1.
  if (posix_spawn(&pid, probePath.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
  {
    pid = -1;
    return false;
  }
  const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  // Waits about 60 seconds at most, counted in pauses of 20 ms. After a timeout pid is kept, so
  // Release is still needed to end the wait for the child.
  for (int waited = 0; waited < 60000 && !fs::exists(hold + ".ready"); waited += 20) pause(20);
  std::ifstream ready(hold + ".ready");
  std::getline(ready, window);
  pause(1500); // the editor's first passes, slow under the sanitizers
  return !window.empty();
}

bool HeldEditorProbe::Release()
{
  // Without a child there is nothing to wait for, which counts as success, so a second call
  // returns true too.
  if (pid <= 0) return true;
  std::ofstream(hold) << "go\n";
  int status = 0;
  // Starts the wait again when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  pid = -1;
  // A child ended by a signal counts as a failure, like a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
