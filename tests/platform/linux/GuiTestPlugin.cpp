// A small instrument with an editor, built as a .clap for the GUI probe: fonts, the
// background, a title and one row of standard controls on the framework's editor
// delegate, with the four parameters they show.
#include "editor/style/HouseStyles.h"
#include "editor/style/LayoutGrid.h"
#include "editor/style/ZentarilColors.h"
#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/clap_abi.h"
#include "platform/linux/IGEditorDelegate.h"
#include "framework/graphics/controls/ITextControl.h"
#include "framework/graphics/controls/IVKnobControl.h"
#include "framework/graphics/controls/IVMenuButtonControl.h"
#include "platform/linux/IGraphicsLinux.h"

namespace
{
// Hands the CLAP wrapper a static descriptor and a factory for GuiTestPlug. The constructor sets
// up the parameters and registers two functions: one creates the graphics object, the other fills
// it through SetupTestLayout. The kParam indices tie the two halves together, since a control
// shows the parameter that the constructor initialised under the same index.
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, nullptr};

// The values are positional and must follow the field order of clap_plugin_descriptor_t. The
// object is static because GetClapDescriptor gives out its address, and the feature list needs its
// closing nullptr, as it carries no length.
const clap_plugin_descriptor_t kDescriptor = {CLAP_VERSION_INIT,
                                              "com.zentaril.gui-test",
                                              "Zen GUI Test",
                                              "Zentaril tests",
                                              "https://zentaril.example/",
                                              "",
                                              "",
                                              "1.0.0",
                                              "An editor on the framework's delegate",
                                              kFeatures};

using namespace iplug::igraphics;

// Indices into the plug's parameter list. They are far apart, and the largest, 410, must stay
// below nParams.
constexpr int kParamMaster = 12;
constexpr int kParamOsc1 = 6;
constexpr int kParamOversample = 410;
constexpr int kParamSpdType = 398;

void SetupTestLayout(IGraphics* g)
{
  if (!g) return;
  const HouseStyles styles = MakeHouseStyles();
  // The first argument is the name that styles look a font up by, the second the file behind it;
  // the two need not match.
  g->LoadFont("Roboto-Regular", "OrbitronLight.ttf");
  g->LoadFont("Roboto-Bold", "OrbitronMedium.ttf");
  g->LoadFont("Roboto-Mono", "RobotoMono-Light.ttf");
  g->EnableMouseOver(true);
  g->AttachBackground("Zentaril.png");
  g->AttachPopupMenuControl(styles.kText12);
  g->AttachTextEntryControl();
  // The graphics object takes ownership of attached controls, so they are created with new and not
  // deleted here.
  g->AttachControl(
    new ITextControl(zgrid::GridBox(400.f, 30.f, 0.f, zgrid::yr0), "ZENTARIL", styles.kTitleText, COLOR_TRANSPARENT));
  // Distance between columns. The 1.5 passed to ColumnOffset is the midpoint of the column indices
  // 0 to 3, which puts two controls on either side of it.
  const float pitch = 150.f;
  const IVStyle& knobStyle = styles.kHouseStyle;
  g->AttachControl(new IVKnobControl(zgrid::GridBox(90.f, 110.f, zgrid::ColumnOffset(0, 1.5f, pitch), zgrid::yr7),
                                     kParamMaster, "Master", knobStyle, true));
  g->AttachControl(new IVKnobControl(zgrid::GridBox(90.f, 110.f, zgrid::ColumnOffset(1, 1.5f, pitch), zgrid::yr7),
                                     kParamOsc1, "Osc1", ZentarilColors::Tinted(knobStyle, ZentarilColors::kCyan),
                                     true));
  g->AttachControl(new IVMenuButtonControl(zgrid::GridBox(120.f, 50.f, zgrid::ColumnOffset(2, 1.5f, pitch), zgrid::yr7),
                                           kParamOversample, "Oversample", styles.kMenuStyle));
  g->AttachControl(new IVMenuButtonControl(zgrid::GridBox(120.f, 50.f, zgrid::ColumnOffset(3, 1.5f, pitch), zgrid::yr7),
                                           kParamSpdType, "Spd Type", styles.kMenuStyle));
}

iplug::Config MakeConfig()
{
  iplug::Config config;
  // Valid indices are 0 to 412, which covers kParamOversample at 410. Just four of them are
  // initialised by the constructor.
  config.nParams = 413;
  config.pluginName = "Zen GUI Test";
  config.plugHasUI = true;
  // Kept equal to the 800 x 600 that GuiTestPlug gives to IGraphicsLinux.
  config.plugWidth = 800;
  config.plugHeight = 600;
  return config;
}

class GuiTestPlug final : public iplug::IGEditorDelegate
{
public:
  explicit GuiTestPlug(const iplug::InstanceInfo& info) : IGEditorDelegate(info, MakeConfig())
  {
    GetParam(kParamOsc1)->InitDouble("Osc1", 0.7, 0.0, 1.0, 0.01);
    GetParam(kParamMaster)->InitDouble("Master", 0.8, 0.0, 1.0, 0.01);
    // The default is an index into the list: 1 selects "LP" here, and 2 selects "4x" below.
    GetParam(kParamSpdType)->InitEnum("Spd Type", 1, {"Off", "LP", "HP", "BP"});
    GetParam(kParamOversample)->InitEnum("Oversample", 2, {"1x", "2x", "4x", "8x", "16x"});
    SetMakeGraphicsFunc([this] { return new IGraphicsLinux(this, 800, 600, 60, 1.f); });
    SetLayoutFunc([](IGraphics* g) { SetupTestLayout(g); });
    // Comes last, once the parameters and both functions are in place.
    SetConstructed();
  }
};
} // namespace

// Outside the unnamed namespace, like GetClapDescriptor, so that the framework's CLAP code can
// link to it. Each call creates a new instance, which the caller receives as a raw pointer.
iplug::IPlugCLAP* MakePlug(const iplug::InstanceInfo& info) { return new GuiTestPlug(info); }

const clap_plugin_descriptor* GetClapDescriptor() { return &kDescriptor; }
