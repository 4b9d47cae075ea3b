#pragma once
#include <string>

#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
// The text entry drawn inside the editor. While open it takes every key: Return
// commits, Escape cancels, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste, a click
// outside the edit box commits. The first typed text
// replaces the whole initial text.
class ITextEntryControl : public IControl
{
public:
  ITextEntryControl();

  void CreateTextEntry(const IRECT& bounds, const IText& text, const char* str);
  bool IsActive() const { return mActive; }
  void CommitEdit();
  void CancelEdit();
  const char* GetStr() const { return mStr.c_str(); }
  const IRECT& GetEditRECT() const { return mEditRECT; }

  void Draw(IGraphics& g) override;
  bool IsHit(float x, float y) const override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const IKeyPress& key) override;
  bool OnKeyUp(float x, float y, const IKeyPress& key) override;

private:
  void Close();
  void Insert(const char* utf8);
  void MoveCaret(int direction);
  // Ctrl+C, Ctrl+X or Ctrl+V through the editor's clipboard.
  void ClipboardKey(int vk);

  std::string mStr;
  IRECT mEditRECT;
  size_t mCaret = 0;
  bool mSelectAll = false;
  bool mActive = false;
};
} // namespace iplug::igraphics
