// The host's gui extension on an instance with an editor, and on one without.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/clap_abi.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/platform/linux/EditorTestPlug.h"
// After the framework headers: Xlib defines Bool as a macro.
#include "platform/linux/PlatformX11.h"
#include "tests/platform/linux/X11TestSupport.h"

using namespace iplug;

namespace
{
// Asks for the extension through the plug-in's C function table, as a host does. The result may be
// null, so a test must know its plug-in has an editor before it calls through the pointer.
const clap_plugin_gui_t* GuiOf(const IPlugCLAP& plug)
{
  const clap_plugin_t* plugin = plug.GetClapPlugin();
  return static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
}

clap_window_t X11Window(uint32_t id)
{
  // The api string tells the reader which handle of the window is set, so both are filled in
  // together.
  clap_window_t window{};
  window.api = CLAP_WINDOW_API_X11;
  window.x11 = id;
  return window;
}

TEST(ClapGuiTest, AnInstanceWithoutAnEditorOffersNoGui)
{
  IPlugCLAP plain(InstanceInfo{}, Config{});
  EXPECT_EQ(GuiOf(plain), nullptr);
}

TEST(ClapGuiTest, OnlyEmbeddedX11IsOffered)
{
  EditorTestPlug plug;
  const clap_plugin_gui_t* gui = GuiOf(plug);
  ASSERT_NE(gui, nullptr);
  const clap_plugin_t* p = plug.GetClapPlugin();
  EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
  // The last argument asks for a floating window. X11 passes when embedded and fails when
  // floating, so the name alone does not decide.
  EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, true));
  EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_WAYLAND, false));
  EXPECT_FALSE(gui->is_api_supported(p, nullptr, false));
  const char* api = nullptr;
  // Starts as the opposite of the expected answer, so a call that returns true without writing it
  // is caught.
  bool floating = true;
  ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
  EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
  EXPECT_FALSE(floating);
  // create has to refuse the same floating combination that is_api_supported turned down.
  EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_X11, true));
  EXPECT_FALSE(gui->set_transient(p, nullptr));
}

TEST(ClapGuiTest, SizeIsInPhysicalPixelsAndFollowsTheHostScale)
{
  EditorTestPlug plug;
  const clap_plugin_gui_t* gui = GuiOf(plug);
  const clap_plugin_t* p = plug.GetClapPlugin();
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(gui->get_size(p, &w, &h));
  EXPECT_EQ(w, 200u);
  EXPECT_EQ(h, 100u);
  // 200 x 100 times 1.5 gives 300 x 150. The new size is there at once, with no create call and no
  // open window.
  EXPECT_TRUE(gui->set_scale(p, 1.5));
  ASSERT_TRUE(gui->get_size(p, &w, &h));
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 150u);
  // A refused scale leaves the last good one in force: set_size below still accepts 300 x 150.
  EXPECT_FALSE(gui->set_scale(p, 0.0));
  EXPECT_FALSE(gui->set_scale(p, -1.0));
  // A fixed-size editor: no resizing, and set_size accepts only the current size.
  EXPECT_FALSE(gui->can_resize(p));
  clap_gui_resize_hints_t hints{};
  ASSERT_TRUE(gui->get_resize_hints(p, &hints));
  EXPECT_FALSE(hints.can_resize_horizontally);
  EXPECT_FALSE(hints.can_resize_vertically);
  // w and h hold the current 300 and 150 here, so adjust_size refuses even the size that set_size
  // accepts.
  EXPECT_FALSE(gui->adjust_size(p, &w, &h));
  EXPECT_TRUE(gui->set_size(p, 300, 150));
  EXPECT_FALSE(gui->set_size(p, 400, 150));
}

TEST(ClapGuiTest, ShowAndHideOpenAndCloseTheEditorInTheRememberedParent)
{
  TestHost host;
  ASSERT_TRUE(host.IsOpen());
  EditorTestPlug plug;
  const clap_plugin_gui_t* gui = GuiOf(plug);
  const clap_plugin_t* p = plug.GetClapPlugin();
  const clap_window_t window = X11Window(host.Window());
  // The order is create, set_parent, show; a parent offered before create is turned down.
  EXPECT_FALSE(gui->set_parent(p, &window)) << "set_parent before create";
  ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
  ASSERT_TRUE(gui->set_parent(p, &window));
  EXPECT_TRUE(gui->show(p));
  // The editor's window is a child of the host's window, so the count is 1 while it is shown and 0
  // once it is closed.
  EXPECT_TRUE(ChildCountBecomes(host.Window(), 1));
  EXPECT_TRUE(gui->hide(p));
  EXPECT_TRUE(ChildCountBecomes(host.Window(), 0));
  // Hiding takes the editor down instead of just unmapping its window, so no UI object is left.
  EXPECT_EQ(plug.GetUI(), nullptr);
  // No second set_parent comes before this show, so the parent has to be remembered across hide.
  EXPECT_TRUE(gui->show(p));
  EXPECT_TRUE(ChildCountBecomes(host.Window(), 1));
  gui->destroy(p);
  EXPECT_TRUE(ChildCountBecomes(host.Window(), 0));
  EXPECT_FALSE(gui->show(p)) << "show after destroy";
}

TEST(ClapGuiTest, CreateFailsWithoutADisplayAndNothingCrashes)
{
  // A connection that is already open would not notice the changed DISPLAY, and create could then
  // succeed.
  if (gPlatform) GTEST_SKIP() << "the process already holds a display connection";
  const char* display = std::getenv("DISPLAY");
  // Copied because setenv may invalidate the text that getenv returned. The pointer itself serves
  // later just to tell a set variable from an unset one.
  const std::string saved = display ? display : "";
  setenv("DISPLAY", ":98765", 1);
  EditorTestPlug plug;
  const clap_plugin_gui_t* gui = GuiOf(plug);
  const clap_plugin_t* p = plug.GetClapPlugin();
  EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_X11, false));
  const clap_window_t window = X11Window(1);
  EXPECT_FALSE(gui->set_parent(p, &window));
  EXPECT_FALSE(gui->show(p));
  // A host may call destroy after a failed create, so it has to cope with an editor that was not
  // made.
  gui->destroy(p);
  if (display)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
}
} // namespace
