/*
 * Shows a CPU image by copying it into a texture and drawing that texture as one quad over the
 * viewport. Init builds the program, the quad and the texture; Present uploads what changed, picks
 * a filter and draws, limited to the changed part when the back buffer still holds the last frame.
 * The remembered texture size decides between a full and a partial upload, and setting it to zero
 * forces a full one. Everything calls through gGL, so GLLoadFunctions must have succeeded first.
 */
#include "platform/linux/GLImagePresenter.h"

#include "platform/linux/GLFunctions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// Texture coordinates are derived from the position, so the quad needs only one attribute. The top
// left corner (-1, 1) gives (0, 0) and the bottom right corner (1, -1) gives (1, 1).
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out vec2 vUV;
void main()
{
  // Image row 0 is the top of the window.
  vUV = vec2((aPos.x + 1.0) * 0.5, (1.0 - aPos.y) * 0.5);
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// Alpha is forced to 1, so transparency in the image never reaches the window.
const char* const kFragmentShader = R"(#version 330 core
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uImage;
void main()
{
  oColor = vec4(texture(uImage, vUV).rgb, 1.0);
}
)";

// Returns 0 on failure, with nothing left to free; otherwise the caller owns the shader.
GLuint CompileShader(GLenum type, const char* source)
{
  const GLuint shader = gGL.glCreateShader(type);
  if (!shader) return 0;
  gGL.glShaderSource(shader, 1, &source, nullptr);
  gGL.glCompileShader(shader);
  GLint ok = GL_FALSE;
  gGL.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE)
  {
    gGL.glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint LinkProgram()
{
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
  GLuint program = 0;
  if (vs && fs)
  {
    program = gGL.glCreateProgram();
    gGL.glAttachShader(program, vs);
    gGL.glAttachShader(program, fs);
    // Attribute bindings take effect at the next link, so this has to come before glLinkProgram.
    // Index 0 is the one Init enables.
    gGL.glBindAttribLocation(program, 0, "aPos");
    gGL.glLinkProgram(program);
    GLint ok = GL_FALSE;
    gGL.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
      gGL.glDeleteProgram(program);
      program = 0;
    }
  }
  // GL keeps an attached shader alive until its program goes, so deleting here leaves a linked
  // program working, and also frees the one shader that compiled when the other did not.
  if (vs) gGL.glDeleteShader(vs);
  if (fs) gGL.glDeleteShader(fs);
  return program;
}
} // namespace

// Looks for the names inside the renderer string, since drivers add further details to it. Without
// a string the answer is false.
bool GLImagePresenter::RendersInSoftware()
{
  const auto* renderer = reinterpret_cast<const char*>(gGL.glGetString(GL_RENDERER));
  if (!renderer) return false;
  const std::string name(renderer);
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("Software Rasterizer") != std::string::npos;
}

bool GLImagePresenter::Init()
{
  if (mProgram) return true;
  // Linked before anything else is created, so a failure leaves no other objects behind and a
  // later Init can try again.
  const GLuint program = LinkProgram();
  if (!program) return false;

  // Strip order: bottom left, bottom right, top left, top right, which makes two triangles with a
  // shared edge.
  static const float kQuad[] = {-1.f, -1.f, 1.f, -1.f, -1.f, 1.f, 1.f, 1.f};
  gGL.glGenVertexArrays(1, &mVertexArray);
  gGL.glBindVertexArray(mVertexArray);
  gGL.glGenBuffers(1, &mVertexBuffer);
  gGL.glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
  gGL.glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  gGL.glEnableVertexAttribArray(0);
  // The vertex array records the buffer bound at this moment, so Present has to bind only the
  // vertex array.
  gGL.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  gGL.glBindVertexArray(0);

  gGL.glGenTextures(1, &mTexture);
  gGL.glBindTexture(GL_TEXTURE_2D, mTexture);
  // The default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete and could not be sampled.
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Without clamping, linear filtering at a border would blend in pixels from the opposite edge.
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gGL.glUseProgram(program);
  gGL.glUniform1i(gGL.glGetUniformLocation(program, "uImage"), 0);
  gGL.glUseProgram(0);
  mProgram = program;
  mTextureWidth = mTextureHeight = 0;
  mFilter = GL_LINEAR;
  return true;
}

void GLImagePresenter::Release(bool contextCurrent)
{
  if (contextCurrent)
  {
    if (mTexture) gGL.glDeleteTextures(1, &mTexture);
    if (mVertexBuffer) gGL.glDeleteBuffers(1, &mVertexBuffer);
    if (mVertexArray) gGL.glDeleteVertexArrays(1, &mVertexArray);
    if (mProgram) gGL.glDeleteProgram(mProgram);
  }
  // The names are zeroed in both cases, so IsReady turns false and Init builds everything anew.
  mTexture = mProgram = mVertexArray = mVertexBuffer = 0;
  mTextureWidth = mTextureHeight = 0;
}

void GLImagePresenter::Present(const uint8_t* pixels, int width, int height, int stride, int viewportWidth,
                               int viewportHeight, Region& region, bool backBufferKept)
{
  // The region is emptied to tell the caller that nothing was uploaded.
  if (!mProgram || !pixels || width <= 0 || height <= 0)
  {
    region = Region();
    return;
  }
  gGL.glViewport(0, 0, viewportWidth, viewportHeight);
  gGL.glDisable(GL_BLEND);
  gGL.glActiveTexture(GL_TEXTURE0);
  gGL.glBindTexture(GL_TEXTURE_2D, mTexture);
  gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // GL counts the row length in pixels and the stride is in bytes: 1024 bytes make 256 pixels.
  // This lets rows carry padding and lets a partial upload step over the rest of each row.
  gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
  // cairo's native-endian ARGB is B, G, R, A in memory on this little-endian target.
  if (width != mTextureWidth || height != mTextureHeight)
  {
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    mTextureWidth = width;
    mTextureHeight = height;
    region = Region{0, 0, width, height};
  }
  else
  {
    // Cuts the region to the image. With width 100, x = -5 and w = 20 become 0 and 15; x = 120 and
    // w = 10 become 100 and 0. Using x0 and y0 as lower bounds keeps the sizes from going
    // negative.
    const int x0 = std::clamp(region.x, 0, width);
    const int y0 = std::clamp(region.y, 0, height);
    const int x1 = std::clamp(region.x + region.w, x0, width);
    const int y1 = std::clamp(region.y + region.h, y0, height);
    region = Region{x0, y0, x1 - x0, y1 - y0};
    if (region.w > 0 && region.h > 0)
      gGL.glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, region.w, region.h, GL_BGRA, GL_UNSIGNED_BYTE,
                          pixels + static_cast<size_t>(y0) * static_cast<size_t>(stride) + static_cast<size_t>(x0) * 4);
  }
  // Back to GL's default, so that other uploads in this context are not read with this stride.
  gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // One texel per window pixel needs no filtering, and the software rasteriser draws an
  // unfiltered quad several times faster.
  const GLint filter = viewportWidth == width && viewportHeight == height ? GL_NEAREST : GL_LINEAR;
  if (filter != mFilter)
  {
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    mFilter = filter;
  }
  // When the back buffer was not kept, the whole quad is drawn even after a small upload; the
  // texture still holds the rest of the image.
  const bool partial = backBufferKept && (region.w < width || region.h < height);
  if (partial)
  {
    // The region in viewport pixels, from the bottom, a pixel wider for the filtering.
    const double sx = static_cast<double>(viewportWidth) / width;
    const double sy = static_cast<double>(viewportHeight) / height;
    // For a 100 x 50 image in a 200 x 100 viewport, the region (10, 5, 20, 10) gives x0 = 19, x1 =
    // 61, top = 9 and bottom = 31. The scissor box is then (19, 69, 42, 22), as GL measures y from
    // the lower edge.
    const int x0 = std::max(0, static_cast<int>(std::floor(region.x * sx)) - 1);
    const int x1 = std::min(viewportWidth, static_cast<int>(std::ceil((region.x + region.w) * sx)) + 1);
    const int top = std::max(0, static_cast<int>(std::floor(region.y * sy)) - 1);
    const int bottom = std::min(viewportHeight, static_cast<int>(std::ceil((region.y + region.h) * sy)) + 1);
    gGL.glEnable(GL_SCISSOR_TEST);
    gGL.glScissor(x0, viewportHeight - bottom, x1 - x0, bottom - top);
  }
  gGL.glUseProgram(mProgram);
  gGL.glBindVertexArray(mVertexArray);
  gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  gGL.glBindVertexArray(0);
  gGL.glUseProgram(0);
  // Left on, the scissor would also clip later clears and full draws.
  if (partial) gGL.glDisable(GL_SCISSOR_TEST);
}
