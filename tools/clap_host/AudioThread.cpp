/*
 * Hands jobs to a worker thread through one pointer, mJob, guarded by mMutex. Run publishes the
 * pointer and blocks until Loop clears it, so the caller's function object stays alive throughout.
 * The destructor sets mQuit, wakes Loop and joins.
 */
#include "tools/clap_host/AudioThread.h"

#include <chrono>

// mThread is declared last, so the mutex and conditions exist before Loop starts.
AudioThread::AudioThread() : mThread([this] { Loop(); }) {}

AudioThread::~AudioThread()
{
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mQuit = true;
  }
  mWake.notify_one();
  mThread.join();
}

void AudioThread::Run(const std::function<void()>& job, const std::function<void()>& whileWaiting)
{
  std::unique_lock<std::mutex> lock(mMutex);
  mJob = &job;
  mWake.notify_one();
  while (mJob)
  {
    if (!whileWaiting)
    {
      mDone.wait(lock, [this] { return mJob == nullptr; });
      break;
    }
    if (mDone.wait_for(lock, std::chrono::milliseconds(1), [this] { return mJob == nullptr; })) break;
    lock.unlock();
    whileWaiting();
    lock.lock();
  }
}

void AudioThread::Loop()
{
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;)
  {
    mWake.wait(lock, [this] { return mJob != nullptr || mQuit; });
    if (mQuit) return;
    const std::function<void()>* job = mJob;
    // Released during the job so Run can wake up and call whileWaiting.
    lock.unlock();
    (*job)();
    lock.lock();
    mJob = nullptr;
    mDone.notify_one();
  }
}
