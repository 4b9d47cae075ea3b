#pragma once
#include "editor/controls/MorphTableEditor.h"
#include "editor/controls/TableBuilder.h"

class Zentaril;

// Where the table and morph editors of oscillator `osc` store an edit: in the plug-in,
// which marks the oscillator's wave for rebuilding (the baker bakes it on the next idle
// tick) and keeps the record in the active slot. An oscillator outside 0..5 gives a
// function that does nothing.
TableBuilderControl::StoreFunc MakeOscTableStoreFunc(Zentaril& plug, int osc);
// firstShape: the "1" shape, else the "0" shape.
MorphTableControl::StoreFunc MakeOscMorphStoreFunc(Zentaril& plug, int osc, bool firstShape);
