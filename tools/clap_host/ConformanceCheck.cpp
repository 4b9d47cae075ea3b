/*
 * Runs the conformance list against one plug-in, prints a line per result and turns the tally into
 * an exit code. A timed load comes first and ends the run if it fails, since the other checks need
 * the loader and the descriptor. The table entries then run in order on one shared context.
 * Thread-rule problems and audio-thread allocations are reported last, because they build up over
 * all those checks.
 */
#include "tools/clap_host/ConformanceCheck.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/clap_host/AllocCounter.h"
#include "tools/clap_host/Checks.h"
#include "tools/clap_host/ClapLoader.h"

namespace
{

constexpr double kScanLimitMs = 100.0;

// A skip raises neither count, so a run with skips and no failures still finishes with exit code
// 0.
struct Tally
{
  int passed = 0;
  int failed = 0;

  void Report(const char* name, const CheckResult& r)
  {
    switch (r.kind)
    {
      case CheckResult::Kind::Pass:
        std::printf("PASS %s\n", name);
        ++passed;
        break;
      case CheckResult::Kind::Fail:
        std::printf("FAIL %s: %s\n", name, r.reason.c_str());
        ++failed;
        break;
      case CheckResult::Kind::Skip: std::printf("SKIP %s: %s\n", name, r.reason.c_str()); break;
    }
    // Flushed after each line, because buffered output would be lost if the plug-in crashed the
    // process in the next check.
    std::fflush(stdout);
  }

  int Finish() const
  {
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
  }
};

struct NamedCheck
{
  const char* name;
  CheckResult (*run)(CheckContext&);
};

// The table order is the run order. Checks that draw random numbers share the context's generator,
// so moving an entry can change the input of those after it.
constexpr NamedCheck kChecks[] = {
  {"factory-unknown-id", &CheckUnknownFactory},
  {"plugin-id-trailing-garbage", &CheckTrailingGarbageId},
  {"descriptor", &CheckDescriptor},
  {"null-transport", &CheckNullTransport},
  {"process-64-bit", &CheckProcess64},
  {"sample-rates", &CheckSampleRates},
  {"block-sizes", &CheckBlockSizes},
  {"random-block-sizes", &CheckRandomBlockSizes},
  {"param-fuzz", &CheckParamFuzz},
  {"param-bounds", &CheckParamBounds},
  {"param-text-round-trip", &CheckParamTextRoundTrip},
  {"param-defaults", &CheckParamDefaults},
  {"param-flush", &CheckParamFlush},
  {"state-empty", &CheckStateEmpty},
  {"state-random", &CheckStateRandom},
  {"state-truncated", &CheckStateTruncated},
  {"state-reproducible", &CheckStateReproducible},
  {"state-reproducible-7-byte-chunks", &CheckStateReproducibleChunked},
  {"reset-reactivate", &CheckResetReactivate},
  {"note-wildcards", &CheckNoteWildcards},
  {"idle-timer-concurrency", &CheckIdleTimerConcurrency},
};

// gcc names its sanitizers with macros; clang answers __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZEN_HOST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Both conditions can hold in one compiler; defining the macro again with the same value is legal.
#define ZEN_HOST_SANITIZED 1
#endif

bool BuiltWithSanitizer()
{
#if defined(ZEN_HOST_SANITIZED)
  return true;
#else
  return false;
#endif
}

} // namespace

int RunConformanceCheck(const HostOptions& options, AudioThread& audio)
{
  // Started before the load, so the count covers the whole run. A false result means that a count
  // of 0 proves nothing, which the last report takes into account.
  const bool counting = AllocCounter::Start();
  Tally tally;
  ClapLoader loader;
  std::string error;

  // Scanning is what a host does for every file at start-up: keep it cheap.
  const auto t0 = std::chrono::steady_clock::now();
  const bool loaded = loader.Load(options.pluginPath, error);
  // The descriptor lookup lies inside the timed span, since a scanning host needs it too.
  const clap_plugin_descriptor_t* desc = loaded ? loader.Descriptor(options.pluginId) : nullptr;
  const double scanMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!loaded)
  {
    tally.Report("scan-time", CheckResult::Fail(error));
    return tally.Finish();
  }
  if (!desc)
  {
    tally.Report("scan-time", CheckResult::Fail("the factory offers no such plug-in"));
    return tally.Finish();
  }
  char scanText[64];
  std::snprintf(scanText, sizeof scanText, "scan took %.1f ms", scanMs);
  // Sanitizer runtimes slow loading several times over; there the limit only catches a
  // pathological scan. The 100 ms goal holds for the real (uninstrumented) build.
  const double limitMs = BuiltWithSanitizer() ? 10 * kScanLimitMs : kScanLimitMs;
  // The limit itself already fails. A 350 ms scan fails against 100 ms in a plain build but passes
  // against 1000 ms in a sanitized one.
  tally.Report("scan-time", scanMs < limitMs ? CheckResult::Pass() : CheckResult::Fail(scanText));

  // Declared after the loader, so it is destroyed first, before the loader's destructor unloads
  // the module.
  CheckContext ctx(loader, audio, desc);
  std::vector<std::string> allocatingChecks;
  for (const NamedCheck& check : kChecks)
  {
    // The counter is not reset between checks; a change across one call shows which check
    // allocated, while the final report gives the total.
    const uint64_t before = AllocCounter::Count();
    tally.Report(check.name, check.run(ctx));
    if (AllocCounter::Count() != before) allocatingChecks.push_back(check.name);
  }

  std::string problems;
  for (const std::string& p : ctx.HostProblems()) problems += (problems.empty() ? "" : "; ") + p;
  tally.Report("host-thread-rules", CheckResult::FailIf(problems));

  if (!counting)
  {
    tally.Report("alloc-count", CheckResult::Skip("the allocator offers no way to count in this build"));
  }
  else if (AllocCounter::Count() == 0)
  {
    tally.Report("alloc-count", CheckResult::Pass());
  }
  else
  {
    std::string where;
    for (const std::string& name : allocatingChecks) where += (where.empty() ? "" : ", ") + name;
    tally.Report("alloc-count",
                 CheckResult::Fail(std::to_string(AllocCounter::Count()) +
                                   " heap allocations on the audio thread inside process (in " + where + ")"));
  }
  return tally.Finish();
}
