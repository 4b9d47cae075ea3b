#pragma once
#include <string>
#include <sys/types.h>

// A private X server for one test suite: Xvfb picks a free display number and reports it
// once it accepts connections. It never resets when its last client leaves, so tests that
// connect one after another never meet a server in the middle of a reset. DISPLAY and
// LIBGL_ALWAYS_SOFTWARE are set while it runs.
class XvfbServer
{
public:
  explicit XvfbServer(bool withXFixes = true);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool IsRunning() const { return mPid > 0 && !mDisplay.empty(); }
  const std::string& Display() const { return mDisplay; }

private:
  pid_t mPid = -1;
  std::string mDisplay;
  std::string mPreviousDisplay;
  bool mHadDisplay = false;
};
