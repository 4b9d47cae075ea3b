/*
 * Gestures become mouse and key events handed directly to the bound graphics object, so no window
 * or operating system input is involved. Click is the base for centre clicks, double clicks and
 * menu choices, and menu items are hit through their on-screen rectangles. An editor must be bound
 * before any of these calls, since the pointer is used unchecked.
 */
#include "tests/support/EditorInput.h"

#include <filesystem>

#include "framework/graphics/IPopupMenu.h"
#include "framework/graphics/controls/IPopupMenuControl.h"

using namespace iplug::igraphics;

namespace edtest
{
namespace
{
// Left of the bottom strip's first caption, on the frame: no control lies there.
constexpr float kNowhereX = 5.f;
constexpr float kNowhereY = 595.f;
} // namespace

void EditorInput::Click(float x, float y, const IMouseMod& mod) const
{
  mG->OnMouseDown(x, y, mod);
  mG->OnMouseUp(x, y, mod);
}

void EditorInput::ClickCentre(const IControl* c, const IMouseMod& mod) const
{
  Click(c->GetRECT().MW(), c->GetRECT().MH(), mod);
}

// A complete click comes first, then the double-click event takes the place of the second press
// and gets its own release.
void EditorInput::DoubleClick(float x, float y) const
{
  Click(x, y);
  mG->OnMouseDblClick(x, y, kLeft);
  mG->OnMouseUp(x, y, kLeft);
}

// The whole way is one drag step: from (10, 20) to (10, 50) the control sees a single delta of (0,
// 30).
void EditorInput::Drag(float x0, float y0, float x1, float y1) const
{
  mG->OnMouseDown(x0, y0, kLeft);
  mG->OnMouseDrag(x1, y1, x1 - x0, y1 - y0, kLeft);
  mG->OnMouseUp(x1, y1, kLeft);
}

void EditorInput::Hover(float x, float y) const { mG->OnMouseOver(x, y, IMouseMod()); }

void EditorInput::Wheel(float x, float y, float delta) const { mG->OnMouseWheel(x, y, IMouseMod(), delta); }

bool EditorInput::Key(int vk, bool up) const
{
  const IKeyPress key("", vk);
  return up ? mG->OnKeyUp(kNowhereX, kNowhereY, key) : mG->OnKeyDown(kNowhereX, kNowhereY, key);
}

// Characters are sent one byte at a time, so the text should be plain ASCII.
void EditorInput::TypeEntry(const std::string& text) const
{
  mG->OnKeyDown(0.f, 0.f, IKeyPress("", kVK_BACK)); // the whole initial text is selected
  for (char ch : text) mG->OnKeyDown(0.f, 0.f, IKeyPress(std::string(1, ch).c_str(), kVK_NONE));
  mG->OnKeyDown(0.f, 0.f, IKeyPress("", kVK_RETURN));
}

bool EditorInput::MenuOpen() const
{
  const IPopupMenuControl* menu = mG->GetPopupMenuControl();
  return menu && menu->IsActive();
}

bool EditorInput::ChooseMenuItem(int item, int panel) const
{
  IPopupMenuControl* menu = mG->GetPopupMenuControl();
  if (!menu || !menu->IsActive()) return false;
  // Scrolling moves the items, so the rectangle is only read afterwards. An empty one means there
  // is nothing to click.
  menu->ScrollToItem(panel, item);
  const IRECT r = menu->GetItemRect(panel, item);
  if (r.Empty()) return false;
  Click(r.MW(), r.MH());
  return true;
}

bool EditorInput::ChooseMenuItem(const char* text, int panel) const
{
  IPopupMenuControl* menu = mG->GetPopupMenuControl();
  IPopupMenu* shown = menu && menu->IsActive() ? menu->GetPanelMenu(panel) : nullptr;
  const int item = shown ? shown->GetIndexOfItemText(text) : -1;
  return item >= 0 && ChooseMenuItem(item, panel);
}

void EditorInput::Paint() const
{
  mG->PaintAll();
  mG->SetAllControlsClean();
}

std::string EditorInput::WritePNG(const std::string& name) const
{
  Paint();
  const std::string path = TestOutputDir() + "/" + name + ".png";
  // An empty string tells the caller that the image could not be written.
  return mG->WritePNG(path.c_str()) ? path : std::string();
}

std::string TestOutputDir()
{
#ifdef ZEN_TEST_OUTPUT_DIR
  const std::filesystem::path dir = ZEN_TEST_OUTPUT_DIR;
#else
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zen-editor-tests";
#endif
  // With an error code the call does not throw. A folder that could not be made shows up later,
  // when writing the image fails.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir.string();
}
} // namespace edtest
