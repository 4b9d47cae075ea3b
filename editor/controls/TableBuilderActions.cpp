/*
 * Builds the callbacks through which the wave editors write their records into the plug-in.
 */
#include "editor/controls/TableBuilderActions.h"

#include "core/Zentaril.h"

TableBuilderControl::StoreFunc MakeOscTableStoreFunc(Zentaril& plug, int osc)
{
  if (osc < 0 || osc >= ZentarilLiveState::kOscs) return [](const TableHandles&) {};
  // Holds the plug-in by reference, so it must outlive every control that keeps this function.
  return [&plug, osc](const TableHandles& handles) { plug.SetOscTableHandles(osc, handles); };
}

MorphTableControl::StoreFunc MakeOscMorphStoreFunc(Zentaril& plug, int osc, bool firstShape)
{
  if (osc < 0 || osc >= ZentarilLiveState::kOscs) return [](const MorphPoints&) {};
  return [&plug, osc, firstShape](const MorphPoints& points) { plug.SetOscMorphPoints(osc, firstShape, points); };
}
