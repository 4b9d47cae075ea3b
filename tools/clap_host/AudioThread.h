// The host's audio thread: a real thread that runs the work handed to it while the
// main thread waits (and keeps serving main-thread callbacks in the meantime).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class AudioThread
{
public:
  AudioThread();
  ~AudioThread();
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;

  // Runs `job` on the audio thread and returns when it is done. While waiting the
  // caller runs `whileWaiting` about once a millisecond.
  void Run(const std::function<void()>& job, const std::function<void()>& whileWaiting = {});

  std::thread::id Id() const { return mThread.get_id(); }

private:
  void Loop();

  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mDone;
  const std::function<void()>* mJob = nullptr;
  bool mQuit = false;
  std::thread mThread;
};
