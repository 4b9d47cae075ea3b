/*
 * Connects the plug-in's file dialog and the missing-program notices to the window host when the
 * graphics object is the Linux one, and changes nothing otherwise.
 */
#include "editor/layout/EditorDesktop.h"

#include <string>

#include "core/Zentaril.h"
#include "platform/linux/IGraphicsLinux.h"

using iplug::igraphics::IGraphicsLinux;

void InstallEditorDesktop(Zentaril& plug, iplug::igraphics::IGraphics& g)
{
  auto* host = dynamic_cast<IGraphicsLinux*>(&g);
  if (!host) return;
  Zentaril* p = &plug;
  host->SetNoticeHandler([p](const std::string& text) {
    // The hook is looked up when a notice arrives, so a hook set or cleared after installation
    // counts.
    if (p->Hooks().showNotice) p->Hooks().showNotice("Program missing", text);
  });
  plug.SetFileDialog(
    [host](std::string& fileName, const std::string& folder, PresetFileAction action, const char* extension) {
      std::string startFolder = folder;
      return host->PromptForFile(fileName, startFolder, action == PresetFileAction::save, extension);
    });
}
