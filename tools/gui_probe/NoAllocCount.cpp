// The probe processes no audio, so the host library's allocation counter is left out:
// these answer "not counted" in place of the malloc interposer.
#include "tools/clap_host/AllocInterpose.h"

extern "C" int ZenAllocInstall(void) { return 0; }
extern "C" void ZenAllocSetInProcess(int) {}
extern "C" unsigned long long ZenAllocCount(void) { return 0; }
