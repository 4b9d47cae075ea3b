/* C side of the allocation counter (see AllocCounter.h for the C++ face). */
#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

  /* Returns nonzero when allocations can be counted in this build. */
  int ZenAllocInstall(void);
  void ZenAllocSetInProcess(int inProcess);
  unsigned long long ZenAllocCount(void);

#ifdef __cplusplus
}
#endif
