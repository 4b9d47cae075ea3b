#pragma once
#include <string>

#include "framework/graphics/IControl.h"

namespace iplug::igraphics
{
// A fixed text on a background; it ignores the mouse.
class ITextControl : public IControl
{
public:
  ITextControl(const IRECT& bounds, const char* str = "", const IText& text = DEFAULT_TEXT,
               const IColor& bgColor = DEFAULT_BGCOLOR, bool setBoundsBasedOnStr = false);

  void Draw(IGraphics& g) override;
  void OnInit() override;

  virtual void SetStr(const char* str);
  // printf-style; the result is cut at maxLength bytes.
  void SetStrFmt(int maxLength, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  virtual void ClearStr() { SetStr(""); }
  const char* GetStr() const { return mStr.c_str(); }
  void SetBoxColor(const IColor& color);
  const IColor& GetBoxColor() const { return mBGColor; }
  void SetText(const IText& text) override;
  // Shrinks the control around its text, keeping the alignment point.
  void SetBoundsBasedOnStr();

protected:
  std::string mStr;
  IColor mBGColor;
  bool mSetBoundsBasedOnStr = false;
};
} // namespace iplug::igraphics
