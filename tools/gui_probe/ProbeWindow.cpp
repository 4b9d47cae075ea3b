/*
 * Puts a bare X11 window at the top-left corner of the screen, looks at the windows that others
 * create inside it, and reads screen pixels back for saving as a PNG. The constructor connects and
 * maps the window, and the member queries answer "nothing found" unless both connection and window
 * exist, which covers a failed connection as well as an earlier Destroy. Capture returns rows
 * packed without padding, the layout WritePNG takes.
 */
#include "tools/gui_probe/ProbeWindow.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>

ProbeWindow::ProbeWindow(uint16_t width, uint16_t height) : mWidth(width), mHeight(height)
{
  mConnection = xcb_connect(nullptr, nullptr);
  if (!mConnection || xcb_connection_has_error(mConnection))
  {
    // xcb_connect hands back an object even when it fails, and that object still has to be
    // released. The null pointer then makes IsOpen false and the destructor skip its disconnect.
    if (mConnection) xcb_disconnect(mConnection);
    mConnection = nullptr;
    return;
  }
  mScreen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
  mWindow = xcb_generate_id(mConnection);
  // The values must stand in the order of their mask bits, back pixel before override-redirect.
  const uint32_t values[] = {kBackground, 1 /* override-redirect: no window manager placement */};
  xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, mScreen->root, 0, 0, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, mScreen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                    values);
  xcb_map_window(mConnection, mWindow);
  // Waiting for any reply forces the earlier requests through the server, so the window exists
  // there before its id is given to another connection.
  free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
}

ProbeWindow::~ProbeWindow()
{
  Destroy();
  if (mConnection) xcb_disconnect(mConnection);
}

void ProbeWindow::Destroy()
{
  if (!mConnection || !mWindow) return;
  xcb_destroy_window(mConnection, mWindow);
  free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
  // Zeroing the id makes a second call, such as the destructor's, return early.
  mWindow = 0;
}

int ProbeWindow::ChildCount() const
{
  if (!IsOpen()) return 0;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, mWindow), nullptr);
  if (!tree) return 0;
  const int count = xcb_query_tree_children_length(tree);
  free(tree);
  return count;
}

bool ProbeWindow::ChildSize(int& width, int& height) const
{
  if (!IsOpen()) return false;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, mWindow), nullptr);
  if (!tree) return false;
  bool found = false;
  if (xcb_query_tree_children_length(tree) > 0)
  {
    // The server lists children from bottom to top, so this is the lowest one.
    const xcb_window_t child = xcb_query_tree_children(tree)[0];
    if (xcb_get_geometry_reply_t* geometry =
          xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, child), nullptr))
    {
      width = geometry->width;
      height = geometry->height;
      found = true;
      free(geometry);
    }
  }
  free(tree);
  return found;
}

std::vector<uint32_t> ProbeWindow::Capture(int& width, int& height) const
{
  std::vector<uint32_t> pixels;
  width = height = 0;
  if (!IsOpen()) return pixels;
  // From the root window: what is on screen, the editor's own window included whatever
  // its depth.
  xcb_get_image_reply_t* image = xcb_get_image_reply(
    mConnection, xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, mScreen->root, 0, 0, mWidth, mHeight, ~0u),
    nullptr);
  if (!image) return pixels;
  const int length = xcb_get_image_data_length(image);
  // The copy below reads four bytes per pixel; 800 x 600 needs at least 1,920,000 bytes. Anything
  // smaller or shallower leaves the result empty and both sizes 0.
  if (image->depth >= 24 && length >= static_cast<int>(mWidth) * mHeight * 4)
  {
    const uint8_t* data = xcb_get_image_data(image);
    const size_t stride = static_cast<size_t>(length) / mHeight;
    pixels.resize(static_cast<size_t>(mWidth) * mHeight);
    for (int y = 0; y < mHeight; ++y)
      for (int x = 0; x < mWidth; ++x)
      {
        uint32_t p = 0;
        std::memcpy(&p, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
        // The top byte carries no colour at depth 24; clearing it lets pixels compare equal to
        // kBackground.
        pixels[static_cast<size_t>(y) * mWidth + static_cast<size_t>(x)] = p & 0x00FFFFFFu;
      }
    width = mWidth;
    height = mHeight;
  }
  free(image);
  return pixels;
}

bool ProbeWindow::WritePNG(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path)
{
  // An empty capture of size 0 x 0 passes the size comparison, so the width test is what rejects
  // it.
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) || width <= 0) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because cairo chooses its own stride, which may exceed width * 4.
  for (int y = 0; y < height; ++y)
    std::memcpy(data + static_cast<size_t>(y) * static_cast<size_t>(stride),
                pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), static_cast<size_t>(width) * 4);
  cairo_surface_mark_dirty(surface);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}
