#pragma once
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// Flushes denormal results and operands to zero while it lives: decaying
// filter and envelope tails would otherwise slow the sample loop down many
// times over. The previous mode comes back at the end of the scope.
class DenormalGuard
{
public:
#if defined(__SSE2__)
  DenormalGuard() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero); }
  ~DenormalGuard() { _mm_setcsr(mSaved); }
#else
  DenormalGuard() = default;
#endif
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
#if defined(__SSE2__)
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned mSaved;
#endif
};
