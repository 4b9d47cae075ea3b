#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IControl.h"
#include "platform/linux/IGEditorDelegate.h"
#include "platform/linux/IGraphicsLinux.h"

// A control that fills its bounds and remembers what reached it.
class RecordingControl : public iplug::igraphics::IControl
{
public:
  RecordingControl(const iplug::igraphics::IRECT& bounds, int paramIdx) : IControl(bounds, paramIdx) {}

  void Draw(iplug::igraphics::IGraphics& g) override;
  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;

  float lastDownX = -1.f, lastDownY = -1.f;
  int mouseDowns = 0;
  int messages = 0;
  int lastMsgTag = 0;
  int draws = 0;
};

// An instance with an editor of 200 x 100 logical pixels: one recording control bound
// to parameter 0 over the whole editor, tag 1.
class EditorTestPlug final : public iplug::IGEditorDelegate
{
public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 100;
  static constexpr int kControlTag = 1;

  EditorTestPlug();
  ~EditorTestPlug() override;

  void OnUIClose() override { ++uiCloses; }
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override;

  iplug::igraphics::IGraphicsLinux* Editor() const;
  RecordingControl* Control() const;

  int uiCloses = 0;
  std::vector<int> paramChangesUI;
};

// The X children of a window.
std::vector<uint32_t> ChildrenOf(uint32_t window);
// True once `window` has `count` children, polled for up to two seconds: the editor
// works on a connection of its own, which our queries may overtake.
bool ChildCountBecomes(uint32_t window, size_t count);
