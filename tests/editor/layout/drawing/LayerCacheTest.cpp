// Every page of the module's editor drawn off screen three ways: everything drawn
// directly, through the cached layers (cold and warm), and by a partial frame after a
// change. The pictures must agree: caching and partial frames only save work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Zentaril.h"
#include "editor/layout/BottomStripMasterFader.h"
#include "editor/layout/EditorFrame.h"
#include "editor/layout/PageGroups.h"
#include "editor/layout/ZentarilEditorInstall.h"
#include "framework/graphics/IGraphicsCairo.h"
#include "framework/graphics/controls/IBitmapControl.h"
#include "framework/plug/IPlugTaskThread.h"
#include "tests/core/ZentarilFixture.h"
#include "tests/support/ZentarilTestAccess.h"

using namespace iplug::igraphics;

namespace
{
const char* const kPages[] = {"M", "ST", "1", "2", "3", "4", "5", "6", "A", "P", "S"};
// A knob face is cut at a fractional rectangle: drawn directly, cairo blends its edge
// pixels in one step, through a layer in two, and a few of them round two levels apart.
constexpr int kEdgeOutliers = 8;

class LayerCache : public ::testing::Test
{
protected:
  LayerCache()
  {
    ZentarilTestAccess::EditorFrame(*plug) = MakeZentarilEditor(*plug);
    Zentaril* p = &*plug;
    plug->SetMakeGraphicsFunc([p] {
      auto* g = new IGraphicsCairo(p, 800, 600);
      // The module's images and fonts, so that the knob faces and the background are drawn.
      g->SetResourceLocator([](const char* name) {
        const std::string file = name;
        const bool font = file.size() > 4 && file.substr(file.size() - 4) == ".ttf";
        return std::string(ZEN_RESOURCES_DIR) + (font ? "/fonts/" : "/img/") + file;
      });
      return g;
    });
    plug->OpenWindow(nullptr);
    ui = static_cast<IGraphicsCairo*>(plug->GetUI());
    plug->LayoutUI(ui);
  }
  ~LayerCache() override { plug->CloseWindow(); }

  EditorFrame& Frame() const { return *static_cast<EditorFrame*>(ZentarilTestAccess::EditorFrame(*plug).get()); }

  std::vector<uint8_t> Pixels() const
  {
    const uint8_t* data = ui->GetImageData();
    return std::vector<uint8_t>(data, data + static_cast<size_t>(ui->GetImageStride()) * ui->GetImageHeight());
  }
  // Two pictures agree when no channel differs by more than `tolerance` levels, except
  // at most `outliers` channel values off by one level more. A stale or misplaced layer
  // shows as many pixels far off.
  void ExpectClose(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance, int outliers,
                   const char* what)
  {
    ASSERT_EQ(a.size(), b.size());
    int worst = 0, beyond = 0;
    size_t at = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
      const int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
      beyond += d > tolerance ? 1 : 0;
      if (d > worst)
      {
        worst = d;
        at = i;
      }
    }
    const size_t stride = static_cast<size_t>(ui->GetImageStride());
    const float x = static_cast<float>((at % stride) / 4), y = static_cast<float>(at / stride);
    std::string under;
    ui->ForAllControlsFunc([&](IControl* c) {
      if (!c->IsHidden() && c->GetRECT().Contains(x, y)) under += std::string(" ") + typeid(*c).name();
    });
    EXPECT_TRUE(worst <= tolerance || (worst == tolerance + 1 && beyond <= outliers))
      << what << ": " << worst << " levels at x " << x << ", y " << y << " under" << under << ", " << beyond
      << " channel values beyond " << tolerance;
  }

  IPlugTaskThread::ScopeLock lock;
  ZentarilInstance plug;
  IGraphicsCairo* ui = nullptr;
};

TEST_F(LayerCache, EveryPageLooksTheSameThroughTheCachedLayers)
{
  ASSERT_TRUE(static_cast<IBitmapControl*>(ui->GetBackgroundControl())->GetBitmap().IsValid());
  for (const char* page : kPages)
  {
    SCOPED_TRACE(page);
    ShowPageGroup(ui, page, &Frame());
    ui->SetLayerCaching(false);
    ui->PaintAll();
    const std::vector<uint8_t> direct = Pixels();

    ui->SetLayerCaching(true);
    ui->PaintAll();
    ExpectClose(direct, Pixels(), 1, kEdgeOutliers, "first frame through the layers");
    const uint64_t painted = ui->LayerPaintCount();
    ui->PaintAll();
    ExpectClose(direct, Pixels(), 1, kEdgeOutliers, "frame from the cached layers");
    EXPECT_EQ(ui->LayerPaintCount(), painted) << "a frame with nothing changed painted its layers again";
  }
}

TEST_F(LayerCache, APartialFrameLeavesThePictureAFullRedrawWouldDraw)
{
  for (const char* page : {"M", "A"})
  {
    SCOPED_TRACE(page);
    ShowPageGroup(ui, page, &Frame());
    ui->PaintAll();
    // A meter and a knob's value change; only their rectangles are drawn again.
    const float meters[3] = {0.4f, 0.6f, 0.3f};
    ui->SendControlMsgFromDelegate(Zentaril::kCtrlTagMasterFader, MasterFader::kMsgTagMeters, sizeof meters, meters);
    IControl* knob = nullptr;
    ui->ForControlInGroup(page, [&](IControl* c) {
      if (!knob && !c->IsHidden() && c->GetParamIdx() >= 0) knob = c;
    });
    ASSERT_NE(knob, nullptr);
    knob->SetValueFromDelegate(knob->GetValue() > 0.5 ? 0.2 : 0.8);
    ASSERT_TRUE(ui->PaintDirty());
    const std::vector<uint8_t> partial = Pixels();
    ui->PaintAll();
    ExpectClose(partial, Pixels(), 0, 0, "partial frame");
  }
}

TEST_F(LayerCache, AChangedLookPaintsTheLayerAgain)
{
  ShowPageGroup(ui, "A", &Frame());
  ui->PaintAll();
  IControl* knob = nullptr;
  ui->ForControlInGroup("A", [&](IControl* c) {
    if (!knob && !c->IsHidden() && c->GetParamIdx() >= 0) knob = c;
  });
  ASSERT_NE(knob, nullptr);
  // A faded knob draws its face faded: the cached face must not be reused.
  knob->SetDisabled(true);
  ui->PaintDirty();
  const std::vector<uint8_t> cached = Pixels();
  ui->SetLayerCaching(false);
  ui->PaintAll();
  ExpectClose(cached, Pixels(), 1, kEdgeOutliers, "faded knob");
}
} // namespace
