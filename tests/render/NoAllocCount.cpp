// The in-process player does not count allocations (the host's own --check does), so
// these answer "not counted" in place of the host's malloc interposer.
#include "tools/clap_host/AllocInterpose.h"

extern "C" int ZenAllocInstall(void) { return 0; }
extern "C" void ZenAllocSetInProcess(int) {}
extern "C" unsigned long long ZenAllocCount(void) { return 0; }
