/*
 * The fixture puts a plug-in instance and its off-screen editor together and takes them apart
 * again. The constructor installs the editor and the graphics factory, Open creates the graphics,
 * lays out the controls and binds the input helper, and Close undoes this. The lookup and input
 * functions need an open editor, because they go through the ui pointer that Open sets and Close
 * clears.
 */
#include "tests/support/WholeEditor.h"

#include <filesystem>
#include <string>

#include "editor/layout/PageGroups.h"
#include "framework/graphics/IVectorBase.h"
#include "editor/layout/ZentarilEditorInstall.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace edtest
{
WholeEditor::WholeEditor(bool openNow)
{
  // The module's whole editor, as the editor factory gives it to every instance.
  if (!ZentarilTestAccess::EditorFrame(*plug)) ZentarilTestAccess::EditorFrame(*plug) = MakeZentarilEditor(*plug);
  Zentaril* p = &*plug;
  // This has to be set before Open, whose OpenWindow call makes the graphics through it. It also
  // justifies the cast to IGraphicsCairo there.
  plug->SetMakeGraphicsFunc([p] { return new IGraphicsCairo(p, 800, 600); });
  if (openNow) Open();
}

// Closing here, before the members are destroyed, means the instance still exists and the task
// lock is still held.
WholeEditor::~WholeEditor() { Close(); }

namespace
{
// The images and fonts beside the built plug-in, so that the editor draws as it ships.
void FindResourcesBesideThePlugin(IGraphicsCairo& g)
{
#ifdef ZEN_TEST_RESOURCES_DIR
  // The img folder is tried before fonts, and an empty string reports that neither has the file.
  g.SetResourceLocator([](const char* name) -> std::string {
    for (const char* folder : {"img", "fonts"})
    {
      const std::filesystem::path path = std::filesystem::path(ZEN_TEST_RESOURCES_DIR) / folder / name;
      if (std::filesystem::exists(path)) return path.string();
    }
    return {};
  });
#endif
  const char* fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (std::filesystem::exists(fallback)) g.GetFonts().SetFallbackFont(fallback);
}
} // namespace

void WholeEditor::Open()
{
  plug->OpenWindow(nullptr);
  ui = static_cast<IGraphicsCairo*>(plug->GetUI());
  // The resource locator must be in place before the layout runs, as the controls made there may
  // ask for images and fonts.
  FindResourcesBesideThePlugin(*ui);
  // An off-screen editor has no window to run the layout when it opens.
  plug->LayoutUI(ui);
  in.Bind(ui);
}

void WholeEditor::Close()
{
  // Makes a second call harmless, so a test may close the editor itself before the destructor
  // does.
  if (!ui) return;
  plug->CloseWindow();
  ui = nullptr;
  in.Bind(nullptr);
}

EditorFrame& WholeEditor::Frame() const
{
  return *static_cast<EditorFrame*>(ZentarilTestAccess::EditorFrame(*plug).get());
}

void WholeEditor::ShowPage(const char* page) { ShowPageGroup(ui, page, &Frame()); }

std::vector<IControl*> WholeEditor::Group(const char* group) const
{
  std::vector<IControl*> controls;
  ui->ForControlInGroup(group, [&controls](IControl* c) { controls.push_back(c); });
  return controls;
}

void WholeEditor::Change(int index, double value)
{
  // The instance gets the value first, then the open editor is told. The false says that the value
  // is in the parameter's own range, not normalized to 0..1.
  plug.Set(index, value);
  plug->SendParameterValueFromDelegate(index, value, false);
}

IControl* WholeEditor::Labelled(const char* group, const char* label) const
{
  // Hidden controls are passed over, so a label shared with a hidden one finds the shown control.
  // Wrapping the label in a std::string compares text rather than pointers.
  for (IControl* c : Group(group))
    if (auto* vector = dynamic_cast<IVectorBase*>(c);
        vector && !c->IsHidden() && vector->GetLabelStr() == std::string(label))
      return c;
  return nullptr;
}

IControl* WholeEditor::ControlAt(float x, float y) const { return ui->GetMouseControl(x, y); }
} // namespace edtest
