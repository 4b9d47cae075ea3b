#pragma once
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "editor/layout/EditorFrame.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/ZentarilLayout.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"
#include "tests/support/EditorInput.h"

// An off-screen editor that remembers the addresses it was asked to open.
class RecordingGraphics : public iplug::igraphics::IGraphicsCairo
{
public:
  explicit RecordingGraphics(iplug::igraphics::IEditorDelegate* delegate) : IGraphicsCairo(delegate, 800, 600) {}

  bool OpenURL(const char* url, const char* title, const char* confirm, const char* error) override
  {
    urls.push_back(url ? url : "(null)");
    quietOpens = quietOpens && !title && !confirm && !error;
    return true;
  }

  std::vector<std::string> urls;
  bool quietOpens = true;
};

// A stand-in page control: it draws nothing and takes clicks.
class StandInControl : public iplug::igraphics::IControl
{
public:
  explicit StandInControl(const iplug::igraphics::IRECT& r) : IControl(r) {}
  void Draw(iplug::igraphics::IGraphics&) override {}
};

// One instance with a temporary home folder, its editor frame and an off-screen editor
// built by SetupUILayout. The test holds the task lock, as every editor entry does; it
// lets go only to build another instance, which the host does without it.
class FrameHarness : public ::testing::Test
{
protected:
  static constexpr const char* kEveryBuiltGroup[] = {"M", "1", "2", "3", "4", "5", "6", "A", "P", "S", "ST", "BOT"};

  spctest::TempHome home;
  ZentarilInstance plug;
  std::unique_lock<std::recursive_mutex> lock{IPlugTaskThread::Mutex};
  EditorFrame frame{*plug};
  std::unique_ptr<RecordingGraphics> g;
  edtest::EditorInput in;
  std::string log;
  // The stand-in control each page builder attached, by group, for the current editor.
  std::map<std::string, iplug::igraphics::IControl*> pageControls;

  // Every page group gets a builder attaching one stand-in control that logs the build.
  void RegisterStandInBuilders()
  {
    for (const char* group : kEveryBuiltGroup)
      frame.SetPageBuilder(group, [this](PageBuildContext& ctx) {
        log += std::string(ctx.group) + " ";
        pageControls[ctx.group] = ctx.Attach(new StandInControl(iplug::igraphics::IRECT(100, 300, 200, 340)));
      });
  }

  std::unique_ptr<ZentarilInstance> MakeInstance()
  {
    lock.unlock();
    auto instance = std::make_unique<ZentarilInstance>();
    lock.lock();
    return instance;
  }

  void Build()
  {
    pageControls.clear();
    g = std::make_unique<RecordingGraphics>(&*plug);
    in.Bind(g.get());
    SetupUILayout(g.get(), frame);
  }
  // The plug-in's close notification, then the editor goes with its controls.
  void Close()
  {
    plug->OnUIClose();
    g.reset();
  }

  void Click(float x, float y, bool right = false) { in.Click(x, y, right ? edtest::kRight : edtest::kLeft); }
  bool Key(int vk, bool up = false) { return in.Key(vk, up); }

  // The groups whose stand-in controls are shown, in name order.
  std::string ShownPages() const
  {
    std::string shown;
    for (const auto& [group, control] : pageControls)
      if (!control->IsHidden()) shown += group + " ";
    return shown;
  }
};
