#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "editor/layout/EditorFrame.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/space/SpcFixture.h"
#include "tests/support/EditorInput.h"

namespace edtest
{
// A real instance under its own temporary home with the module's whole editor opened
// off screen (800 x 600), as a host opens it. The test holds the task lock, as every
// editor entry does.
class WholeEditor : public ::testing::Test
{
protected:
  // openNow false: the test sets its state first and opens the editor itself.
  explicit WholeEditor(bool openNow = true);
  ~WholeEditor() override;

  void Open();
  void Close();

  EditorFrame& Frame() const;
  void ShowPage(const char* page);
  // The controls of a group, in attach order.
  std::vector<iplug::igraphics::IControl*> Group(const char* group) const;
  // A parameter change as the host or the idle tick hands it to the open editor.
  void Change(int index, double value);
  // The shown vector control of a group with this label (a button or a knob), null for none.
  iplug::igraphics::IControl* Labelled(const char* group, const char* label) const;
  // The control the editor hands a press at (x, y), null for none.
  iplug::igraphics::IControl* ControlAt(float x, float y) const;

  spctest::TempHome home;
  // Before the instance, which adopts a tuning other instances shared.
  int sharedTuningReset = (ResetSharedTuning(), 0);
  // Taken before the instance is made: the idle work it schedules (its space tables'
  // first requests among it) waits for the test instead of racing the editor's opening.
  std::unique_lock<std::recursive_mutex> lock{IPlugTaskThread::Mutex};
  ZentarilInstance plug;
  iplug::igraphics::IGraphicsCairo* ui = nullptr;
  EditorInput in;
};
} // namespace edtest
