/*
 * Turns the events a control receives into short text tokens, so a test can compare one string
 * with the sequence it expects. Handlers pass a word to Add, which puts the control's name and a
 * dot before it and a space after it. Controls that share a log therefore interleave in order of
 * arrival. A test sets takeKeys and contextItems to choose how the control answers keys and menu
 * requests.
 */
#pragma once
#include <string>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"

// A control that writes every event it receives into a shared log.
class ProbeControl : public iplug::igraphics::IControl
{
public:
  ProbeControl(const iplug::igraphics::IRECT& r, const char* name, std::string* log,
               int paramIdx = iplug::igraphics::kNoParameter)
    : IControl(r, paramIdx), mName(name), mLog(log)
  {
  }

  void Draw(iplug::igraphics::IGraphics&) override { Add("draw"); }
  void OnMouseDown(float, float, const iplug::igraphics::IMouseMod& mod) override { Add(mod.R ? "rdown" : "down"); }
  void OnMouseUp(float, float, const iplug::igraphics::IMouseMod&) override { Add("up"); }
  void OnMouseDrag(float, float, float, float, const iplug::igraphics::IMouseMod&) override { Add("drag"); }
  void OnMouseDblClick(float, float, const iplug::igraphics::IMouseMod&) override { Add("dbl"); }
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override
  {
    // Read before the base handler runs, so the token depends on the hover state left by earlier
    // events.
    if (!GetMouseIsOver()) Add("over");
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override
  {
    Add("out");
    IControl::OnMouseOut();
  }
  void OnMouseWheel(float, float, const iplug::igraphics::IMouseMod&, float d) override
  {
    // The cast drops the fraction: a delta of 0.5 logs "wheel0" and -1 logs "wheel-1".
    Add("wheel" + std::to_string(static_cast<int>(d)));
  }
  bool OnKeyDown(float, float, const iplug::igraphics::IKeyPress& key) override
  {
    // A refused key leaves no token.
    if (!takeKeys) return false;
    Add(std::string("key") + key.utf8);
    return true;
  }
  void CreateContextMenu(iplug::igraphics::IPopupMenu& menu) override
  {
    for (const std::string& item : contextItems) menu.AddItem(item.c_str());
  }
  void OnContextSelection(int item) override { Add("ctx" + std::to_string(item)); }
  void OnMsgFromDelegate(int msgTag, int dataSize, const void*) override
  {
    Add("msg" + std::to_string(msgTag) + ":" + std::to_string(dataSize));
  }

  bool takeKeys = false;
  std::vector<std::string> contextItems;

private:
  void Add(const std::string& what) { *mLog += mName + "." + what + " "; }

  std::string mName;
  // Not owned: the string must outlive the control.
  std::string* mLog;
};
