// A small instrument with an editor, built as a .clap for the GUI probe: the interim
// layout on the framework's editor delegate, with the four parameters it shows.
#include "editor/layout/InterimLayout.h"
#include "framework/clap/IPlugCLAP.h"
#include "framework/clap/clap_abi.h"
#include "platform/linux/IGEditorDelegate.h"
#include "platform/linux/IGraphicsLinux.h"

namespace
{
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, nullptr};

const clap_plugin_descriptor_t kDescriptor = {
  CLAP_VERSION_INIT, "com.zentaril.gui-test", "Zen GUI Test", "Zentaril tests", "https://zentaril.example/", "", "",
  "1.0.0", "An editor on the framework's delegate", kFeatures};

iplug::Config MakeConfig()
{
  iplug::Config config;
  config.nParams = 413;
  config.pluginName = "Zen GUI Test";
  config.plugHasUI = true;
  config.plugWidth = 800;
  config.plugHeight = 600;
  return config;
}

class GuiTestPlug final : public iplug::IGEditorDelegate
{
public:
  explicit GuiTestPlug(const iplug::InstanceInfo& info) : IGEditorDelegate(info, MakeConfig())
  {
    GetParam(6)->InitDouble("Osc1", 0.7, 0.0, 1.0, 0.01);
    GetParam(12)->InitDouble("Master", 0.8, 0.0, 1.0, 0.01);
    GetParam(398)->InitEnum("Spd Type", 1, {"Off", "LP", "HP", "BP"});
    GetParam(410)->InitEnum("Oversample", 2, {"1x", "2x", "4x", "8x", "16x"});
    SetMakeGraphicsFunc([this] { return new iplug::igraphics::IGraphicsLinux(this, 800, 600, 60, 1.f); });
    SetLayoutFunc([](iplug::igraphics::IGraphics* g) { SetupInterimLayout(g); });
    SetConstructed();
  }
};
} // namespace

iplug::IPlugCLAP* MakePlug(const iplug::InstanceInfo& info) { return new GuiTestPlug(info); }

const clap_plugin_descriptor* GetClapDescriptor() { return &kDescriptor; }
