// The individual conformance checks; ConformanceCheck runs them in order.
#pragma once

#include "tools/clap_host/CheckContext.h"

// Loading and the descriptor.
CheckResult CheckUnknownFactory(CheckContext& ctx);
CheckResult CheckTrailingGarbageId(CheckContext& ctx);
CheckResult CheckDescriptor(CheckContext& ctx);

// Processing.
CheckResult CheckNullTransport(CheckContext& ctx);
// Skipped, not failed, when the output ports take no 64-bit buffers.
CheckResult CheckProcess64(CheckContext& ctx);
CheckResult CheckSampleRates(CheckContext& ctx);
CheckResult CheckBlockSizes(CheckContext& ctx);
// Block sizes come from the context's generator, so they depend on what was drawn from it before.
CheckResult CheckRandomBlockSizes(CheckContext& ctx);
CheckResult CheckResetReactivate(CheckContext& ctx);
CheckResult CheckNoteWildcards(CheckContext& ctx);
// Takes about half a second of real time, because the audio thread sleeps between blocks.
CheckResult CheckIdleTimerConcurrency(CheckContext& ctx);

// Parameters.
CheckResult CheckParamFuzz(CheckContext& ctx);
CheckResult CheckParamBounds(CheckContext& ctx);
CheckResult CheckParamTextRoundTrip(CheckContext& ctx);
CheckResult CheckParamDefaults(CheckContext& ctx);
CheckResult CheckParamFlush(CheckContext& ctx);

// State.
CheckResult CheckStateEmpty(CheckContext& ctx);
CheckResult CheckStateRandom(CheckContext& ctx);
// A cut state may be refused or accepted; what counts is that the instance plays afterwards.
CheckResult CheckStateTruncated(CheckContext& ctx);
CheckResult CheckStateReproducible(CheckContext& ctx);
CheckResult CheckStateReproducibleChunked(CheckContext& ctx);
