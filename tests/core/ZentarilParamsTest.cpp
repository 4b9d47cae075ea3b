/*
 * Builds the complete parameter table on a bare host object and checks it from the outside, with
 * no audio running. Each test makes its own ParamHost, whose constructor fills the table, then
 * reads parameters by index. One test pins literal rows; the others loop over index ranges and
 * check rules such as unique names and automation flags. Text is tested in both directions, value
 * to display and display back to value, because hosts and users can type what they see.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "presets/ZentarilParamIds.h"
#include "core/ZentarilParams.h"
#include "framework/plug/IPlugAPIBase.h"

using iplug::IParam;

namespace
{
// The base class takes its parameter count from the Config, so the kNumParams entries exist before
// InitZentarilParams fills them in the constructor body. Make is static because it runs before
// there is an object to call it on.
class ParamHost : public iplug::IPlugAPIBase
{
public:
  ParamHost() : IPlugAPIBase(Make()) { InitZentarilParams(*this); }
  static iplug::Config Make()
  {
    iplug::Config c;
    c.nParams = kNumParams;
    return c;
  }
};

// The false tells GetDisplay that v is a plain value, not a normalized one. The unit is not part
// of the result, which is why the rows below keep label and text apart.
std::string Display(const IParam& p, double v)
{
  std::string s;
  p.GetDisplay(v, false, s);
  return s;
}
} // namespace

TEST(ZentarilParams, TableRowsMatch)
{
  ParamHost plug;
  struct Row
  {
    // The index is a literal number, so a parameter inserted or moved in the enum makes the rows
    // after it fail here.
    int idx;
    const char* name;
    IParam::EParamType type;
    double min, max, def, step;
    const char* label;
    bool automatable;
    const char* defaultText;
  };
  // The decimals in the default text follow the step: -3 with step 0.1 reads "-3.0", 440 with 0.01
  // reads "440.00", and 1 with 0.001 reads "1.000". For an enum, min and max are the first and
  // last item index, and the default text is the item's name.
  const Row rows[] = {
    {0, "Octave", IParam::kTypeInt, -2, 2, 0, 1, "", true, "0"},
    {5, "Time", IParam::kTypeDouble, 25, 400, 100, 1, "", true, "100"},
    {6, "Osc1", IParam::kTypeDouble, 0, 100, 50, 1, "", true, "50"},
    {7, "Osc2", IParam::kTypeDouble, 0, 100, 0, 1, "", true, "0"},
    {13, "SoftClip", IParam::kTypeDouble, -60, -0.1, -3, 0.1, "", true, "-3.0"},
    {14, "C.Thresh", IParam::kTypeDouble, -60, 0, -20, 0.1, "dB", true, "-20.0"},
    {19, "EG>Pitch", IParam::kTypeDouble, -24, 24, 0, 0.01, "semi", true, "0.00"},
    {20, "Pitch Src", IParam::kTypeEnum, 0, 7, 0, 1, "", false, "Off"},
    {21, "Osc Sync", IParam::kTypeEnum, 0, 2, 1, 1, "", false, "R.Per"},
    {27, "Osc1 Coarse", IParam::kTypeInt, 0, 64, 1, 1, "", true, "1"},
    {33, "Osc1 CosPhase", IParam::kTypeDouble, -180, 180, 0, 1, "°", true, "0"},
    {35, "Osc1 Attack", IParam::kTypeDouble, 1, 3000, 5, 0.1, "", true, "5.0"},
    {54, "Osc1 On", IParam::kTypeBool, 0, 1, 1, 1, "", false, "on"},
    {57, "Osc1 WaveMode", IParam::kTypeEnum, 0, 3, 3, 1, "", false, "Space"},
    {58, "Osc1 Fixed", IParam::kTypeBool, 0, 1, 0, 1, "", false, "Ratio"},
    {59, "Spd Osc1 Poles", IParam::kTypeEnum, 0, 4, 1, 1, "", true, "1"},
    {61, "Osc1 Space Planet", IParam::kTypeEnum, 0, 23, 2, 1, "", false, "Venus"},
    {63, "Osc1 Space XFade", IParam::kTypeDouble, 0, 1024, 16, 1, "per", false, "16"},
    {64, "Osc1 Space Mod", IParam::kTypeEnum, 0, 16, 0, 1, "", false, "0°Ari"},
    {290, "Osc6 Space Curve", IParam::kTypeEnum, 0, 5, 0, 1, "", false, "Longitude"},
    {291, "1->1", IParam::kTypeDouble, -100, 100, 0, 1, "", true, "0"},
    {332, "7->6", IParam::kTypeDouble, -100, 100, 0, 1, "", true, "0"},
    {333, "1 -> 1", IParam::kTypeDouble, -100, 100, 0, 1, "", true, "0"},
    {374, "7 -> 6", IParam::kTypeDouble, -100, 100, 0, 1, "", true, "0"},
    {381, "MFlip7", IParam::kTypeBool, 0, 1, 0, 1, "", false, "off"},
    {383, "Spd Master Poles", IParam::kTypeEnum, 0, 4, 1, 1, "", true, "1"},
    {386, "Spd Power", IParam::kTypeDouble, 0.25, 4, 1, 0.001, "", true, "1.000"},
    {395, "C.Time", IParam::kTypeDouble, 1, 200, 100, 1, "%", true, "100"},
    {400, "Spd Mono Src", IParam::kTypeEnum, 0, 3, 3, 1, "", false, "Last"},
    {402, "Tune A", IParam::kTypeDouble, 420, 460, 440, 0.01, "Hz", false, "440.00"},
    {403, "Root Note", IParam::kTypeEnum, 0, 24, 0, 1, "", false, "C"},
    {405, "Tuning", IParam::kTypeEnum, 0, 2, 1, 1, "", false, "Tavrolmede"},
    {406, "Transpose", IParam::kTypeInt, 0, 11, 0, 1, "semi", true, "0"},
    {407, "Glide", IParam::kTypeDouble, 0, 666, 0, 1, "ms", true, "0"},
    {408, "PB Lo", IParam::kTypeInt, 1, 24, 2, 1, "semi", true, "2"},
    {410, "Oversample", IParam::kTypeEnum, 0, 4, 1, 1, "", false, "2x"},
    {411, "Max Voices", IParam::kTypeEnum, 0, 5, 4, 1, "", false, "16"},
    {412, "Reso FB Dyn", IParam::kTypeDouble, -100, 100, 0, 1, "", true, "0"},
  };
  for (const Row& r : rows)
  {
    const IParam& p = *plug.GetParam(r.idx);
    // All rows share the expectations below, so the trace is what tells which row failed.
    SCOPED_TRACE(r.idx);
    EXPECT_STREQ(p.GetName(), r.name);
    EXPECT_EQ(p.Type(), r.type);
    EXPECT_DOUBLE_EQ(p.GetMin(), r.min);
    EXPECT_DOUBLE_EQ(p.GetMax(), r.max);
    EXPECT_DOUBLE_EQ(p.GetDefault(), r.def);
    EXPECT_DOUBLE_EQ(p.GetStep(), r.step);
    EXPECT_STREQ(p.GetLabel(), r.label);
    EXPECT_EQ(p.GetCanAutomate(), r.automatable);
    EXPECT_EQ(Display(p, p.GetDefault()), r.defaultText);
    // A new parameter must already stand at its default, not just report it.
    EXPECT_DOUBLE_EQ(p.Value(), r.def);
  }
}

TEST(ZentarilParams, EveryParameterIsDefinedOnceWithAUniqueName)
{
  ParamHost plug;
  std::set<std::string> names;
  for (int i = 0; i < kNumParams; ++i)
  {
    const IParam& p = *plug.GetParam(i);
    EXPECT_NE(p.Type(), IParam::kTypeNone) << i;
    // The second member of insert's result is false for a duplicate. Names are compared exactly,
    // so "1->1" at 291 and "1 -> 1" at 333 count as different.
    EXPECT_TRUE(names.insert(p.GetName()).second) << p.GetName();
  }
}

TEST(ZentarilParams, AutomationFlagsFollowTheGroups)
{
  ParamHost plug;
  for (int osc = 0; osc < kNumOscBlocks; ++osc)
  {
    // Comparing with k == kOscSpdPoles checks both ways: that one must be automatable and the rest
    // of this range must not be.
    for (int k = kOscOn; k <= kOscSpaceCurve; ++k)
      EXPECT_EQ(plug.GetParam(OscParam(osc, k))->GetCanAutomate(), k == kOscSpdPoles) << osc << " " << k;
    for (int k = kOscCoarse; k < kOscOn; ++k)
      EXPECT_TRUE(plug.GetParam(OscParam(osc, k))->GetCanAutomate()) << osc << " " << k;
  }
  for (int i = kFirstSetupParam; i <= kLastSetupParam; ++i)
  {
    // These four are the exceptions in the setup range; another automatable setup parameter has to
    // be added here.
    const bool automatable = i == kTranspose || i == kGlide || i == kPBLo || i == kPBHi;
    EXPECT_EQ(plug.GetParam(i)->GetCanAutomate(), automatable) << i;
  }
}

TEST(ZentarilParams, CThreshShowsOffOnlyAtZero)
{
  ParamHost plug;
  const IParam& p = *plug.GetParam(kCThresh);
  // Zero is the top of this range, and one step of 0.1 below it must already show the number.
  EXPECT_EQ(Display(p, 0.), "Off");
  EXPECT_EQ(Display(p, -0.1), "-0.1");
}

TEST(ZentarilParams, TextRoundTripsForEveryParameter)
{
  ParamHost plug;
  for (int i = 0; i < kNumParams; ++i)
  {
    const IParam& p = *plug.GetParam(i);
    // The positions are normalized and include both ends. The uneven ones can fall between steps:
    // 0.13 in a linear range from -2 to 2 is -1.48.
    for (double n : {0.0, 0.13, 0.5, 0.77, 1.0})
    {
      std::string text, again;
      p.GetDisplayWithLabel(n, true, text);
      double value = 0.;
      ASSERT_TRUE(p.StringToValue(text.c_str(), &value)) << p.GetName() << " '" << text << "'";
      p.GetDisplayWithLabel(value, false, again);
      // The texts are compared rather than the values, since display rounds. The first text came
      // from a normalized position, the second from the parsed plain value.
      EXPECT_EQ(text, again) << p.GetName();
    }
  }
}
