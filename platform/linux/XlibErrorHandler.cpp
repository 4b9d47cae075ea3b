#include "platform/linux/XlibErrorHandler.h"

#include <array>
#include <atomic>

namespace
{
constexpr int kMaxOwnDisplays = 8;
std::array<std::atomic<Display*>, kMaxOwnDisplays> sOwnDisplays{};
std::atomic<XErrorHandler> sHostErrorHandler{nullptr};

bool IsOwnDisplay(Display* display)
{
  for (const auto& own : sOwnDisplays)
    if (own.load() == display) return true;
  return false;
}

int XlibErrorHandler(Display* display, XErrorEvent* error)
{
  if (IsOwnDisplay(display)) return 0;
  if (XErrorHandler host = sHostErrorHandler.load()) return host(display, error);
  return 0;
}

// The handler lives in this library's code: when the host unloads the plug-in, the host's
// own handler goes back in place so that Xlib never calls into unmapped code.
struct ErrorHandlerRestorer
{
  std::atomic<bool> installed{false};
  ~ErrorHandlerRestorer()
  {
    if (!installed.load()) return;
    XErrorHandler current = XSetErrorHandler(sHostErrorHandler.load());
    if (current != XlibErrorHandler) XSetErrorHandler(current);
  }
} sErrorHandlerRestorer;
} // namespace

XErrorHandler XlibErrorHandlerInstall(Display* display)
{
  for (auto& own : sOwnDisplays)
  {
    Display* empty = nullptr;
    if (own.compare_exchange_strong(empty, display)) break;
  }
  const XErrorHandler previous = XSetErrorHandler(XlibErrorHandler);
  if (previous != XlibErrorHandler) sHostErrorHandler.store(previous);
  sErrorHandlerRestorer.installed.store(true);
  return previous;
}

void XlibErrorHandlerForget(Display* display)
{
  for (auto& own : sOwnDisplays)
  {
    Display* expected = display;
    own.compare_exchange_strong(expected, nullptr);
  }
}
