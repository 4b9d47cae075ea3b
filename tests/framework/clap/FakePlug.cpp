/*
 * Implements a small stereo instrument whose output and state can be predicted exactly.
 * ProcessBlock turns the gain into a constant level per channel, and the state is a magic number
 * followed by the parameters. Along the way it records block sizes and activations for tests to
 * inspect; the static counters remain readable after an instance is gone.
 */
#include "tests/framework/clap/FakePlug.h"

#include <algorithm>
#include <cstdint>

#include "framework/clap/clap_abi.h"

namespace
{
constexpr int32_t kFakeMagic = 0x464B5047;

iplug::Config MakeFakeConfig()
{
  iplug::Config config;
  config.nParams = FakePlug::kNumParams;
  config.channelIOStr = "0-2";
  config.pluginName = "Fake";
  return config;
}

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, nullptr};
} // namespace

int FakePlug::sDeactivations = 0;
int FakePlug::sDestroyed = 0;

FakePlug::FakePlug(const iplug::InstanceInfo& info) : IPlugCLAP(info, MakeFakeConfig())
{
  GetParam(kGain)->InitDouble("Gain", 50.0, 0.0, 100.0, 0.1, "%");
  GetParam(kMode)->InitEnum("Mode", 1, {"Saw", "Square", "Noise"});
  GetParam(kLock)->InitBool("Lock", false, "", iplug::IParam::kFlagCannotAutomate);
  // Up to 4096 entries can be recorded before push_back has to allocate inside a callback.
  paramChanges.reserve(4096);
  blockSizes.reserve(4096);
  midi.reserve(4096);
  SetConstructed();
}

FakePlug::~FakePlug()
{
  // Runs while the recording vectors and callbacks still exist; they are destroyed right after
  // this body.
  StopIdleTimer();
  ++sDestroyed;
}

void FakePlug::OnActivate(bool active)
{
  if (active)
    ++activations;
  else
    ++sDeactivations;
}

void FakePlug::ProcessBlock(iplug::sample**, iplug::sample** outputs, int nFrames)
{
  blockSizes.push_back(nFrames);
  // The hook comes before the gain is read, so a gain it sets already shapes this block.
  if (onAudioThread) onAudioThread(*this);
  // A gain of 50 gives 0.5 on the left and -0.5 on the right.
  const double left = GetParam(kGain)->Value() * kFakeLeftPerGain;
  std::fill(outputs[0], outputs[0] + nFrames, left);
  std::fill(outputs[1], outputs[1] + nFrames, -left);
}

bool FakePlug::SerializeState(iplug::IByteChunk& chunk) const
{
  chunk.Put(&kFakeMagic);
  return SerializeParams(chunk);
}

int FakePlug::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  int32_t magic = 0;
  const int pos = chunk.Get(&magic, startPos);
  // A failed read and a wrong magic both return before UnserializeParams, so no parameter is
  // touched.
  if (pos < 0 || magic != kFakeMagic) return -1;
  return UnserializeParams(chunk, pos);
}

iplug::IPlugCLAP* MakePlug(const iplug::InstanceInfo& info) { return new FakePlug(info); }

const clap_plugin_descriptor_t* GetClapDescriptor()
{
  static const clap_plugin_descriptor_t desc = {CLAP_VERSION_INIT, "com.example.fake", "Fake",   "Example", "", "", "",
                                                "0.1.0",           "A test plug-in",   kFeatures};
  return &desc;
}
