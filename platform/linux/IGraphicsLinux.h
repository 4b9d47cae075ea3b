#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsCairo.h"
#include "platform/linux/GLImagePresenter.h"
#include "platform/linux/DesktopDialogs.h"

class X11Window;
union SDL_Event;

namespace iplug::igraphics
{
// The editor on Linux: the cairo drawing layer presented as one texture in an X11 child
// window with an OpenGL 3.3 context. A task of the task thread drains X events,
// dispatches them to the controls and repaints, at most once per frame period while
// something is dirty; with nothing dirty it runs only on X input, on a control marked
// dirty, or every kIdleCheckMs. Everything here runs under the task lock.
class IGraphicsLinux : public IGraphicsCairo
{
public:
  IGraphicsLinux(IEditorDelegate* delegate, int width, int height, int fps = 60, float scale = 1.f);
  ~IGraphicsLinux() override;

  // Creates the window inside `parent`, builds the layout, draws the first frame and
  // starts the task; the window's X id, null on failure. An open editor answers with
  // the window it already has.
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  bool WindowIsOpen() const override { return mWindow != nullptr; }
  void* GetWindow() const override;

  // The task's body: events, then a paint when due and dirty, then its next run.
  void UpdateUI();
  static constexpr int64_t kFrameTaskMs = 10;
  static constexpr int64_t kIdleCheckMs = 250;
  // Redraws the whole editor into the window; false when the window could not draw.
  bool Paint();
  // Redraws the union of `rects` and uploads only that part of the image; nothing is
  // drawn, uploaded or swapped when the union is empty.
  bool Paint(const std::vector<IRECT>& rects);
  void LoopEvents();
  void RequestFocus();
  int GetUserDblClickTimeout() const { return 400; }
  uint32_t GetTaskId() const { return mTaskId; }
  uint64_t GetPaintDeadline() const { return mPaintDeadline; }
  // True when the window's GL context presents the image (false: the plain-image fallback).
  bool PresentsWithGL() const { return mPresenter.IsReady(); }
  // True when frames go into the window as plain pixels although GL works: a software
  // rasteriser adds only cost to an image that already has the window's size.
  bool PutsFramesDirectly() const;

  // What painting has cost so far, for the benchmark and the tests.
  struct PaintStats
  {
    uint64_t paints = 0;                           // frames drawn, uploaded and swapped
    uint64_t runs = 0;                             // runs of the task
    double drawMs = 0.0;                           // the last paint's cairo drawing
    double presentMs = 0.0;                        // the last paint's upload, quad and swap
    std::vector<GLImagePresenter::Region> uploads; // the last paint's uploads, image pixels
  };
  // Dirty areas far apart are drawn and uploaded apart, up to this many per frame.
  static constexpr int kMaxPaintRegions = 6;
  const PaintStats& GetPaintStats() const { return mStats; }

  void GetMouseLocation(float& x, float& y) const override;
  void HideMouseCursor(bool hide = true, bool lock = true) override;
  void MoveMouseCursor(float x, float y) override;
  const char* GetPlatformAPIStr() const override { return "Linux"; }
  void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                               const char* str) override;
  bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr) override;

  // Desktop services, each blocking its thread while the dialog is up.
  using FileCompletion = std::function<void(const std::string& fileName, const std::string& folder)>;
  // `fileName` receives the chosen path or "". True when the dialog was shown (answered
  // or cancelled; the completion then runs); false with no window or no zenity.
  bool PromptForFile(std::string& fileName, std::string& folder, bool save, const char* extension,
                     const FileCompletion& completion = nullptr);
  void PromptForDirectory(std::string& folder, const FileCompletion& completion = nullptr);
  bool PromptForColor(IColor& color, const char* title);
  int ShowMessageBox(const char* text, const char* caption, int type);
  // Appends the clipboard's text (up to its first NUL); false, the text unchanged,
  // when the clipboard holds none.
  bool GetTextFromClipboard(std::string& text) override;
  bool SetTextInClipboard(const char* text) override;

  // Tells the user inside the editor what a missing desktop program keeps from working;
  // the layout installs it. Without one the notice is lost.
  using NoticeHandler = std::function<void(const std::string& text)>;
  void SetNoticeHandler(NoticeHandler handler) { mNotice = std::move(handler); }
  bool RevealPathInExplorerOrFinder(const char* path);

  // Applies a text typed into the desktop entry dialog to a parameter; pending answers
  // of a closed editor never get here.
  void ApplyTextEntryAnswer(int paramIdx, const std::string& text);

protected:
  void PlatformResize() override;
  void OnMaybeDirty() override;

private:
  void PaintIfDue();
  void ScheduleNextRun();
  int64_t MsToPaintDeadline() const;
  void Present(const IRECT& area);
  // The image pixels `area` (logical pixels) covers, rounded outwards.
  GLImagePresenter::Region ImageRegion(const IRECT& area) const;
  // Draws `regions` and puts each into the window; false when the window refused one.
  bool PaintByPut(const std::vector<IRECT>& regions);
  void ShowUploads();
  int WindowPixelWidth() const;
  int WindowPixelHeight() const;
  void DispatchEvent(const SDL_Event& event);

  X11Window* mWindow = nullptr;
  uint64_t mPaintDeadline = 0;
  bool mPaintRequested = false;
  uint32_t mTaskId = 0;
  float mLastPointerX = 0.f;
  float mLastPointerY = 0.f;

  GLImagePresenter mPresenter;
  bool mSoftwareGL = false; // the context rasterises on the CPU
  PaintStats mStats;

  // Held by pending desktop text entries; reset when the window closes, so that an
  // answer arriving later is dropped.
  std::shared_ptr<IGraphicsLinux*> mAliveToken;
  NoticeHandler mNotice;

  // False, after telling the user what needs it, when `program` is not installed.
  bool Installed(const char* program, const char* package, const char* purpose);
};
} // namespace iplug::igraphics
