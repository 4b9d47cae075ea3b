#pragma once

namespace iplug::igraphics
{
class IGraphics;
}
class EditorFrame;
class Zentaril;

// Builds the whole editor at each opening: the frame's hooks on the plug-in, framework
// controls, fonts and background, the title link and the page button, every page group
// from the frame's builders (hidden), the bottom strip, then the main page is shown, the
// first opening loads the first preset of the tree, the refreshers run, the key handler
// is installed and the overlays are attached last, hidden.
void SetupUILayout(iplug::igraphics::IGraphics* g, EditorFrame& frame);

// The plug-in's editor hooks that the frame answers: the current page, the strip
// sliders' redraw and the close, which makes the frame forget its controls. Pages and
// overlays install their own hooks from their builders.
void InstallFrameHooks(EditorFrame& frame);

// The first build of the instance, with no restored state and no current preset: loads
// the first preset of the preset tree and opens the preset browser at it. Marks the
// first build done either way; true when a preset was loaded.
bool LoadFirstPresetOnFirstOpening(EditorFrame& frame);

// Makes SetupUILayout the plug-in's layout function, with stand-ins for the pages that
// have no builder yet. The frame must outlive the plug-in's editors, and the plug-in's
// close notification must call frame.OnUIClose().
void InstallZentarilLayout(Zentaril& plug, EditorFrame& frame);
