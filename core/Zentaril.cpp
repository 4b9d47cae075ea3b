#include "core/Zentaril.h"

#include <algorithm>
#include <pthread.h>

#include "core/ZentarilConfig.h"
#include "core/ZentarilParamIds.h"
#include "core/ZentarilParams.h"

namespace
{
// Serialises construction: no two instances are built at once in one process.
// Recursive and priority-inheriting; created on first use.
class ConstructionLock
{
public:
  ConstructionLock()
  {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~ConstructionLock() { pthread_mutex_destroy(&mMutex); }
  void lock() { pthread_mutex_lock(&mMutex); }
  void unlock() { pthread_mutex_unlock(&mMutex); }

private:
  pthread_mutex_t mMutex;
};

ConstructionLock& sMutex()
{
  static ConstructionLock lock;
  return lock;
}
} // namespace

iplug::IPlugCLAP* MakePlug(const iplug::InstanceInfo& info)
{
  std::lock_guard<ConstructionLock> lock(sMutex());
  return new Zentaril(info);
}

Zentaril::Zentaril(const iplug::InstanceInfo& info)
: iplug::IPlugCLAP(info, MakeZentarilConfig())
{
  InitZentarilParams(*this);
  // The idle timer has been ticking since the base was built; let it reach OnIdle
  // only now that the object is whole.
  SetConstructed();
}

Zentaril::~Zentaril()
{
  // First, so that no idle tick can run while members are released.
  StopIdleTimer();
}

void Zentaril::OnParamChange(int /*index*/) {}

void Zentaril::OnParamChangeUI(int /*index*/, iplug::EParamSource /*source*/) {}

void Zentaril::OnIdle() {}

void Zentaril::OnActivate(bool active)
{
  if (!active) return;
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i);
    OnParamChangeUI(i, iplug::kReset);
  }
  OnReset();
}

void Zentaril::OnReset() {}

void Zentaril::ProcessMidiMsg(const iplug::IMidiMsg& /*msg*/) {}

void Zentaril::ProcessBlock(iplug::sample** /*inputs*/, iplug::sample** outputs, int nFrames)
{
  for (int c = 0; c < 2; ++c)
    if (outputs && outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
}

bool Zentaril::SerializeState(iplug::IByteChunk& chunk) const
{
  const int magic = kStateMagic;
  const int version = kStateVersion;
  chunk.Put(&magic);
  chunk.Put(&version);
  return SerializeParams(chunk);
}

int Zentaril::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  int magic = 0;
  int version = 0;
  if (startPos < 0 || chunk.Get(&magic, startPos) < 0 || magic != kStateMagic) return startPos;
  const int afterMagic = startPos + static_cast<int>(sizeof magic);
  if (chunk.Get(&version, afterMagic) < 0 || version != kStateVersion) return startPos;
  mStateRestored = true;
  return UnserializeParams(chunk, afterMagic + static_cast<int>(sizeof version));
}
