/*
 * Creates the process-wide platform on first use and hands out the same one afterwards; a platform
 * that fails to connect is deleted at once, never stored.
 */
#include "platform/linux/PlatformX11.h"

PlatformX11* gPlatform = nullptr;
std::recursive_mutex gPlatformLock;

PlatformX11* PlatformX11::Create()
{
  auto* platform = new PlatformX11();
  platform->mPlatform.Connect();
  if (platform->mPlatform.IsConnected()) return platform;
  delete platform;
  return nullptr;
}

PlatformX11* PlatformX11::Shared()
{
  std::lock_guard lock(gPlatformLock);
  if (!gPlatform) gPlatform = Create();
  return gPlatform;
}

void PlatformX11::Flush()
{
  if (xcb_connection_t* connection = mPlatform.GetConnection()) xcb_flush(connection);
}
