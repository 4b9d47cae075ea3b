/*
 * Copies rectangles of pixels into a System V shared memory segment and asks the X server to draw
 * them from there. Put fills the segment front to back and follows each put with a request whose
 * reply serves as a fence. When a rectangle does not fit in what is left, Put waits for that fence
 * and starts again at offset 0; if the segment is too small altogether, Reserve replaces it. A
 * failure in Reserve sets mUnavailable, and later calls to Put return false at once.
 */
#include "platform/linux/ShmImagePutter.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/shm.h>

void CopyImageRows(uint8_t* dst, const uint8_t* image, int stride, int x, int y, int width, int rows, bool opaque)
{
  const size_t rowBytes = static_cast<size_t>(width) * 4u;
  for (int r = 0; r < rows; ++r)
  {
    const uint8_t* src = image + static_cast<size_t>(y + r) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4u;
    uint8_t* row = dst + rowBytes * static_cast<size_t>(r);
    std::memcpy(row, src, rowBytes);
    if (opaque)
      for (int i = 0; i < width; ++i) row[i * 4 + 3] = 0xFF;
  }
}

ShmImagePutter::~ShmImagePutter() { FreeMemory(); }

bool ShmImagePutter::Put(xcb_connection_t* connection, uint32_t drawable, uint32_t gc, uint8_t depth,
                         const uint8_t* image, int stride, int x, int y, int width, int height, bool opaque)
{
  if (mUnavailable || !connection || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
  // On the first call mSize is 0 and no fence is pending, so the wait returns at once and Reserve
  // follows.
  if (mUsed + bytes > mSize)
  {
    WaitForServer(connection);
    mUsed = 0;
  }
  if (bytes > mSize && !Reserve(connection, bytes)) return false;
  CopyImageRows(mMemory + mUsed, image, stride, x, y, width, height, opaque);
  xcb_shm_put_image(connection, drawable, gc, static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 0,
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), static_cast<int16_t>(x),
                    static_cast<int16_t>(y), depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, mSegment,
                    static_cast<uint32_t>(mUsed));
  // Rounding up keeps offsets on 64-byte boundaries: 100 bytes take 128. mUsed may pass mSize this
  // way, and the next Put then starts over.
  mUsed += (bytes + 63u) & ~size_t{63};
  // The reply to a request sent after the put says that the server has read its pixels.
  if (mFencePending) xcb_discard_reply(connection, mFence.sequence);
  mFence = xcb_get_input_focus(connection);
  mFencePending = true;
  xcb_flush(connection);
  return true;
}

void ShmImagePutter::WaitForServer(xcb_connection_t* connection)
{
  if (!mFencePending) return;
  std::free(xcb_get_input_focus_reply(connection, mFence, nullptr));
  mFencePending = false;
}

bool ShmImagePutter::Reserve(xcb_connection_t* connection, size_t bytes)
{
  Release(connection);
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!extension || !extension->present)
  {
    mUnavailable = true;
    return false;
  }
  const size_t size = std::max(bytes, size_t{1} << 20);
  const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (id < 0)
  {
    mUnavailable = true;
    return false;
  }
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1))
  {
    shmctl(id, IPC_RMID, nullptr);
    mUnavailable = true;
    return false;
  }
  const uint32_t segment = xcb_generate_id(connection);
  // The check blocks until the server has answered, so the removal below cannot overtake its
  // attach. The final 1 makes the server's mapping read-only.
  xcb_generic_error_t* error =
    xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, static_cast<uint32_t>(id), 1));
  // Attached or refused, the segment goes once the last process lets go of it.
  shmctl(id, IPC_RMID, nullptr);
  if (error)
  {
    std::free(error);
    shmdt(memory);
    mUnavailable = true; // a server on another machine
    return false;
  }
  mSegment = segment;
  mMemory = static_cast<uint8_t*>(memory);
  mSize = size;
  mUsed = 0;
  return true;
}

void ShmImagePutter::Release(xcb_connection_t* connection)
{
  if (!mMemory) return;
  if (connection)
  {
    // Takes in the pending reply while the connection is at hand; FreeMemory merely clears the
    // flag.
    WaitForServer(connection);
    xcb_shm_detach(connection, mSegment);
    xcb_flush(connection);
  }
  FreeMemory();
}

// Needs no connection, so the destructor can use it. A size of 0 sends the next Put to Reserve.
void ShmImagePutter::FreeMemory()
{
  if (mMemory) shmdt(mMemory);
  mMemory = nullptr;
  mSegment = 0;
  mSize = mUsed = 0;
  mFencePending = false;
}
