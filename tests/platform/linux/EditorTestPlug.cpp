/*
 * Builds a small plug-in instance for editor tests and looks at its window from outside. The
 * constructor sets up three parameters and stores two functions, one that makes the graphics and
 * one that attaches a single recording control. That control counts the draws, clicks and messages
 * that reach it, and tests read the counters through the plug's accessors. The two free functions
 * ask the X server for a window's children over a connection of their own, so they see what the
 * server has rather than what the editor believes.
 */
#include "tests/platform/linux/EditorTestPlug.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <xcb/xcb.h>

#include "framework/graphics/IGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{
Config TestConfig()
{
  Config config;
  config.nParams = 3;
  config.pluginName = "Editor Test";
  config.plugHasUI = true;
  config.plugWidth = EditorTestPlug::kWidth;
  config.plugHeight = EditorTestPlug::kHeight;
  return config;
}
} // namespace

void RecordingControl::Draw(IGraphics& g)
{
  ++draws;
  g.FillRect(IColor(255, 40, 200, 90), GetRECT());
}

void RecordingControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  ++mouseDowns;
  lastDownX = x;
  lastDownY = y;
}

void RecordingControl::OnMsgFromDelegate(int msgTag, int, const void*)
{
  ++messages;
  lastMsgTag = msgTag;
}

EditorTestPlug::EditorTestPlug() : IGEditorDelegate(InstanceInfo{}, TestConfig())
{
  GetParam(0)->InitDouble("Glide", 0.0, 0.0, 100.0, 0.5);
  GetParam(1)->InitDouble("Level", 0.5, 0.0, 1.0, 0.01);
  GetParam(2)->InitEnum("Mode", 0, {"A", "B", "C"});
  SetMakeGraphicsFunc([this] { return new IGraphicsLinux(this, kWidth, kHeight, 60, 1.f); });
  SetLayoutFunc([](IGraphics* g) { g->AttachControl(new RecordingControl(g->GetBounds(), 0), kControlTag); });
  SetConstructed();
}

// The timer and the editor stop while the whole test object still exists.
EditorTestPlug::~EditorTestPlug()
{
  StopIdleTimer();
  CloseWindow();
}

void EditorTestPlug::OnParamChangeUI(int paramIdx, EParamSource) { paramChangesUI.push_back(paramIdx); }

// Null both when there is no editor and when the graphics object is of another class, since
// dynamic_cast passes null through.
IGraphicsLinux* EditorTestPlug::Editor() const { return dynamic_cast<IGraphicsLinux*>(GetUI()); }

RecordingControl* EditorTestPlug::Control() const
{
  return GetUI() ? dynamic_cast<RecordingControl*>(GetUI()->GetControlWithTag(kControlTag)) : nullptr;
}

std::vector<uint32_t> ChildrenOf(uint32_t window)
{
  std::vector<uint32_t> children;
  // xcb_connect does not return null on failure: the error is read from the connection object,
  // which has to be disconnected in either case.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (!xcb_connection_has_error(connection))
  {
    // With no error pointer given, a failed query simply returns null, and the list stays empty as
    // for a window without children.
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr))
    {
      const xcb_window_t* ids = xcb_query_tree_children(tree);
      // The ids point into the reply's own memory, so they are copied before the reply is freed.
      children.assign(ids, ids + xcb_query_tree_children_length(tree));
      free(tree);
    }
  }
  xcb_disconnect(connection);
  return children;
}

bool ChildCountBecomes(uint32_t window, size_t count)
{
  for (int i = 0; i < 200; ++i)
  {
    if (ChildrenOf(window).size() == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
