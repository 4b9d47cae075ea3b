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
  // `pixels`: cairo's native-endian ARGB rows of `stride` bytes; the quad covers a
  // viewport of viewportWidth x viewportHeight window pixels.
  void Present(const uint8_t* pixels, int width, int height, int stride, int viewportWidth, int viewportHeight);

private:
  uint32_t mTexture = 0;
  uint32_t mProgram = 0;
  uint32_t mVertexArray = 0;
  uint32_t mVertexBuffer = 0;
  int mTextureWidth = 0;
  int mTextureHeight = 0;
};
