// What the conformance checks share: the loaded plug-in, the threads, a seeded random
// source and a few helpers to make instances and play them briefly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/clap_host/AudioThread.h"
#include "tools/clap_host/ClapLoader.h"
#include "tools/clap_host/HostEvents.h"
#include "tools/clap_host/PluginInstance.h"
#include "tools/clap_host/ProcessDriver.h"

struct CheckResult
{
  enum class Kind
  {
    Pass,
    Fail,
    Skip
  };
  Kind kind = Kind::Pass;
  std::string reason;

  static CheckResult Pass() { return {}; }
  static CheckResult Fail(std::string why) { return {Kind::Fail, std::move(why)}; }
  static CheckResult Skip(std::string why) { return {Kind::Skip, std::move(why)}; }
  // Pass when `problem` is empty.
  static CheckResult FailIf(std::string problem) { return problem.empty() ? Pass() : Fail(std::move(problem)); }
};

struct PlayPlan
{
  double sampleRate = 48000.0;
  uint32_t maxBlock = 512;
  double seconds = 0.25;
  std::function<uint32_t()> blockSize; // empty: always maxBlock
  bool transport = true;
  bool resetHalfway = false; // reset on the audio thread between two process calls
  bool outputs64 = false;    // 64-bit output buffers
};

class CheckContext
{
public:
  CheckContext(ClapLoader& loader, AudioThread& audio, const clap_plugin_descriptor_t* desc);

  ClapLoader& Loader() { return mLoader; }
  AudioThread& Audio() { return mAudio; }
  const clap_plugin_descriptor_t* Descriptor() const { return mDesc; }
  std::mt19937& Rng() { return mRng; }

  // A created and initialised instance, or null with `error` set.
  std::unique_ptr<PluginInstance> NewInstance(std::string& error);

  // Activates, processes play.seconds of audio with `schedule`, and deactivates.
  // Returns an empty string, or what went wrong (including any non-finite sample).
  std::string Play(PluginInstance& plugin, const PlayPlan& play, EventSchedule& schedule);
  // Schedules a chord, a melody note, a controller, pitch bend and their releases over `frames`.
  void AddTestNotes(const PluginInstance& plugin, uint64_t frames, EventSchedule& schedule);

  std::vector<clap_param_info_t> ParamInfos(const PluginInstance& plugin);
  // A random value inside the parameter's range, whole when it is stepped.
  double RandomValue(const clap_param_info_t& info);

  // Rule breaches the host saw, from every instance made by NewInstance and destroyed
  // since; each named once.
  std::vector<std::string> HostProblems() const;

private:
  ClapLoader& mLoader;
  AudioThread& mAudio;
  const clap_plugin_descriptor_t* mDesc;
  std::mt19937 mRng;
  std::vector<std::string> mHostProblems;
};

// Describes a parameter in failure messages: id 14 "C.Thresh".
std::string ParamLabel(const clap_param_info_t& info);
