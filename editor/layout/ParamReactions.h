#pragma once

class EditorFrame;

// The plug-in's parameter hook answered by the open editor: installed at every build
// through the bottom strip's builder (wrapping the one registered before), dropped with
// the plug-in's other hooks when the editor closes. Call once, after the frame's page
// builders are registered.
void InstallParamReactions(EditorFrame& frame);

// The open editor follows a change of parameter paramIdx: it shows, hides, disables,
// moves markers or redraws the controls whose look depends on the parameter without
// being bound to it. Reads the parameter's current value; does nothing for parameters
// nothing depends on, or while no editor is open. Call under the task lock.
void ReactToParamChange(EditorFrame& frame, int paramIdx);
