#pragma once

namespace iplug::igraphics
{
class IGraphics;
}
class Zentaril;

// The open editor's desktop services for the plug-in: the file dialog behind
// Zentaril::fileDialog (zenity, run by the window host) and the notices that tell the
// user a desktop program is missing. Installed at each build of an editor with a
// window host; an off-screen editor leaves both alone. The plug-in drops the dialog
// when the editor closes.
void InstallEditorDesktop(Zentaril& plug, iplug::igraphics::IGraphics& g);
