#pragma once
#include <cstddef>
#include <cstdint>
#include <xcb/xcb.h>

// Copies `rows` rows of `width` 32-bit pixels from (x, y) of an image with rows of `stride`
// bytes to packed rows at `dst`; with `opaque` every alpha byte becomes 0xFF.
void CopyImageRows(uint8_t* dst, const uint8_t* image, int stride, int x, int y, int width, int rows, bool opaque);

// Puts rectangles of an image into an X drawable through a segment of shared memory
// (MIT-SHM), so that the server reads the pixels where they lie instead of through the
// socket. Rectangles of one frame go to successive places of the segment; it is reused from
// its start once the server has read what lies there. The caller holds the connection's lock.
class ShmImagePutter
{
public:
  ShmImagePutter() = default;
  ShmImagePutter(const ShmImagePutter&) = delete;
  ShmImagePutter& operator=(const ShmImagePutter&) = delete;
  ~ShmImagePutter();

  // False, having put nothing, when the server cannot share memory with this process (no
  // extension, another machine, no segment); the caller then sends the pixels itself.
  bool Put(xcb_connection_t* connection, uint32_t drawable, uint32_t gc, uint8_t depth, const uint8_t* image,
           int stride, int x, int y, int width, int height, bool opaque);
  // Whether a segment is attached: the last Put went through shared memory.
  bool IsAttached() const { return mMemory != nullptr; }
  // Detaches and frees the segment; the next Put makes a new one.
  void Release(xcb_connection_t* connection);

private:
  bool Reserve(xcb_connection_t* connection, size_t bytes);
  // Returns once the server has read every put sent so far.
  void WaitForServer(xcb_connection_t* connection);
  void FreeMemory();

  uint32_t mSegment = 0;
  uint8_t* mMemory = nullptr;
  size_t mSize = 0;
  size_t mUsed = 0;
  bool mUnavailable = false;
  bool mFencePending = false;
  xcb_get_input_focus_cookie_t mFence{};
};
