#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/IPlugCLAPGui.h"
#include "framework/graphics/IEditorDelegate.h"
#include "framework/graphics/IGraphics.h"

namespace iplug
{
// The plug-in base with an editor: owns the editor object from the host's open to its
// close, remembers the editor's size and scale between openings, and is what the
// controls talk to. Every entry point from outside holds the process-wide task lock
// for its whole duration; the audio thread reaches the editor only through the
// framework's queue, drained by the idle timer on the task thread.
class IGEditorDelegate : public IPlugCLAP, public igraphics::IEditorDelegate, public IPlugCLAPGui
{
public:
  using MakeGraphicsFunc = std::function<igraphics::IGraphics*()>;
  using LayoutFunc = std::function<void(igraphics::IGraphics*)>;

  IGEditorDelegate(const InstanceInfo& info, const Config& config);
  ~IGEditorDelegate() override;

  // Set by the plug-in in its constructor, before the host can open the editor.
  void SetMakeGraphicsFunc(MakeGraphicsFunc func) { mMakeGraphicsFunc = std::move(func); }
  void SetLayoutFunc(LayoutFunc func) { mLayoutFunc = std::move(func); }

  // The open editor, null while closed. Task lock held by the caller.
  igraphics::IGraphics* GetUI() const { return mGraphics.get(); }

  // ---- Locked entry points ----------------------------------------------------
  // The editor's window inside `parent`; an existing editor answers with its own window.
  void* OpenWindow(void* parent);
  void CloseWindow();
  void SetScreenScale(float scale);
  // The host's window became width x height physical pixels.
  void OnParentWindowResize(int width, int height);
  void SendControlValueFromDelegate(int ctrlTag, double normalizedValue);
  // Keys the host passes on, dispatched at the last pointer position.
  bool OnKeyDown(const igraphics::IKeyPress& key);
  bool OnKeyUp(const igraphics::IKeyPress& key);
  void SetIntegration(void* integration);
  void SendMidiMsgFromDelegate(const IMidiMsg& msg);
  // 12 bytes: width, height (int32) and draw scale (float32).
  bool SerializeEditorSize(IByteChunk& chunk) const;
  // The position after the block, or -1 when it runs past the chunk's end.
  int UnserializeEditorSize(const IByteChunk& chunk, int startPos);
  bool SerializeEditorState(IByteChunk& chunk) const { return SerializeEditorSize(chunk); }
  int UnserializeEditorState(const IByteChunk& chunk, int startPos) { return UnserializeEditorSize(chunk, startPos); }

  // ---- Run by the graphics host while it opens ----------------------------------
  void LayoutUI(igraphics::IGraphics* ui);
  // Every parameter's value reaches the new controls.
  virtual void OnUIOpen();
  virtual void OnMidiMsgUI(const IMidiMsg& /*msg*/) {}

  // The size remembered at the last close: 0, 0, 0 before the first.
  int GetLastWidth() const { return mLastWidth; }
  int GetLastHeight() const { return mLastHeight; }
  float GetLastScale() const { return mLastScale; }

  // ---- Controls to plug-in ------------------------------------------------------
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;
  void BeginEditorGesture() override;
  void EndEditorGesture() override;
  const IParam* GetParam(int paramIdx) const override { return IPlugAPIBase::GetParam(paramIdx); }
  IParam* GetParam(int paramIdx) { return IPlugAPIBase::GetParam(paramIdx); }
  int NParams() const override { return IPlugAPIBase::NParams(); }

  bool EditorIsOpen() const override { return mGraphics != nullptr; }
  // The corner resizer asks the host for the window; without a host that takes resize
  // requests the editor keeps its size, so the layout offers no resizer then.
  bool RequestEditorScale(float scale) override;
  bool HostCanResizeEditor() const { return ClapHostCanRequestResize(ClapHost()); }

  // ---- The host's gui extension -------------------------------------------------
  uintptr_t GuiOpenWindow(uintptr_t parent) override;
  void GuiCloseWindow() override;
  bool GuiCanCreate() override;
  void GuiSetScreenScale(float scale) override;
  void GuiGetSize(uint32_t& width, uint32_t& height) override;
  void GuiSetSize(uint32_t width, uint32_t height) override;
  bool GuiCanResize() const override;
  void GuiSizeLimits(uint32_t& minWidth, uint32_t& minHeight, uint32_t& maxWidth, uint32_t& maxHeight) override;

protected:
  void OnHostMainThread() override;
  void SendParameterValueToEditor(int paramIdx, double normalizedValue) override;
  void SendControlMsgToEditor(int controlTag, int messageTag, int dataSize, const void* data) override;

private:
  int MinWidth() const;
  int MaxWidth() const;
  int MinHeight() const;
  int MaxHeight() const;

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;
  std::unique_ptr<igraphics::IGraphics> mGraphics;
  int mLastWidth = 0;
  int mLastHeight = 0;
  float mLastScale = 0.f;
  // The host's screen scale, kept across openings: the editor starts each window at 1.
  float mHostScreenScale = 1.f;
  bool mClosing = false;
  // The draw scale the corner resizer asked for, 0 when none waits for the main thread.
  std::atomic<float> mRequestedScale{0.f};
  void* mIntegration = nullptr;
};
} // namespace iplug
