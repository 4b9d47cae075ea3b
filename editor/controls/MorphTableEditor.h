#pragma once
#include <functional>
#include <string>

#include "engine/MorphWave.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPopupMenu.h"

// The preset shapes of the right-click menu and their vertex times.
constexpr int kNumMorphShapes = 5;
extern const char* const kMorphShapeNames[kNumMorphShapes];
extern const float kMorphShapeX[kNumMorphShapes][kMorphVertexCount];

// Columns the editor samples the wave at.
constexpr int kMorphViewColumns = 256;

// The half-width of the blur drawn for a roundness above 1; 0 for none.
int MorphSmoothingRadius(float roundness);
// The wave as the editor draws it: one value -1..1 per column, blurred for a
// roundness above 1.
void SampleMorphView(const float* times, float roundness, float out[kMorphViewColumns]);

// The editor of one morph shape: ten vertices at fixed levels whose times the user
// drags, a roundness dragged vertically on the empty area, and a menu of preset
// shapes on a right click. Each edit hands the store function a new record (the page's
// stores it in the plug-in, which marks the morph frames for rebaking), then runs the action.
class MorphTableControl : public iplug::igraphics::IControl
{
public:
  static constexpr int kNoTarget = -1;
  static constexpr int kRoundnessTarget = -2;
  // Pixels of upward drag that add 1 to the roundness.
  static constexpr float kRoundnessDragPixels = 125.f;

  using StoreFunc = std::function<void(const MorphPoints&)>;

  // Shows points it does not own; every edit hands a whole new record to store.
  MorphTableControl(const iplug::igraphics::IRECT& bounds, const MorphPoints* points, StoreFunc store,
                    const char* caption, float handleRadius);
  ~MorphTableControl() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // Runs the action function with this control when one is set.
  void FireAction();
  // The roundness label as drawn ("150 "); empty while it is hidden.
  std::string RoundnessLabel() const;
  const iplug::igraphics::IPopupMenu& GetMenu() const { return mMenu; }

  const MorphPoints* mPoints;
  const char* mCaption;
  float mHandleRadius;
  int mDragTarget = kNoTarget;
  float mPressY = 0.f;
  float mSavedRoundness = 0.f;

private:
  float Time(int i) const { return (*mPoints)[i]; }
  float Roundness() const { return (*mPoints)[kMorphRoundnessSlot]; }
  void Store(const MorphPoints& points);
  void SelectShape(int shape);

  StoreFunc mStore;
  iplug::igraphics::IPopupMenu mMenu{"", 0, false};
};
