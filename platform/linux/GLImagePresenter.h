#pragma once
#include <cstdint>

// Shows a CPU image in the current GL 3.3 context: one texture, updated in place while
// its size stays, drawn as one quad over the viewport. Every call needs the window's
// context current (inside DrawBegin / DrawEnd).
class GLImagePresenter
{
public:
  // Builds the program, the quad and the texture; false when the context cannot.
  bool Init();
  // Frees the GL objects; with no current context, forget them instead (they go with it).
  void Release(bool contextCurrent);
  bool IsReady() const { return mProgram != 0; }
  // Whether the current context rasterises on the CPU (Mesa's llvmpipe or softpipe).
  static bool RendersInSoftware();
  // The next Present uploads the whole image: the window was shown without the texture.
  void ForgetTexture() { mTextureWidth = mTextureHeight = 0; }
  // `pixels`: cairo's native-endian ARGB rows of `stride` bytes; the quad covers a
  // viewport of viewportWidth x viewportHeight window pixels. Only the region (x, y, w, h)
  // of the image is uploaded; the whole image goes up when the texture is new or changed
  // size. The region actually uploaded comes back in it.
  struct Region
  {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // With `backBufferKept` the back buffer still holds the previous frame, and only the
  // part of the quad over the region is drawn again.
  void Present(const uint8_t* pixels, int width, int height, int stride, int viewportWidth, int viewportHeight,
               Region& region, bool backBufferKept);

private:
  uint32_t mTexture = 0;
  uint32_t mProgram = 0;
  uint32_t mVertexArray = 0;
  uint32_t mVertexBuffer = 0;
  int mTextureWidth = 0;
  int mTextureHeight = 0;
  int mFilter = 0;
};
