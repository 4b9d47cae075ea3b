#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iplug::igraphics
{
// Decoded image data shared by every IBitmap made from it: 32-bit pixels with
// premultiplied alpha, native-endian ARGB (the layout of a CPU image surface).
struct APIBitmap
{
  int width = 0;
  int height = 0;
  int stride = 0; // bytes per row
  std::vector<uint32_t> pixels;
  float scale = 1.f; // pixels per logical pixel
};

// A handle to an image, possibly holding several frames (a strip of states).
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<const APIBitmap> bitmap, int nFrames, bool framesAreHorizontal, const char* name)
    : mBitmap(std::move(bitmap)), mN(nFrames > 0 ? nFrames : 1), mFramesAreHorizontal(framesAreHorizontal),
      mResourceName(name ? name : "")
  {
  }

  bool IsValid() const { return mBitmap && mBitmap->width > 0 && mBitmap->height > 0; }
  // Size in logical pixels of the whole image.
  float W() const { return IsValid() ? static_cast<float>(mBitmap->width) / mBitmap->scale : 0.f; }
  float H() const { return IsValid() ? static_cast<float>(mBitmap->height) / mBitmap->scale : 0.f; }
  // Size of one frame.
  float FW() const { return mFramesAreHorizontal ? W() / static_cast<float>(mN) : W(); }
  float FH() const { return mFramesAreHorizontal ? H() : H() / static_cast<float>(mN); }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const std::string& GetResourceName() const { return mResourceName; }
  const APIBitmap* GetAPIBitmap() const { return mBitmap.get(); }

private:
  std::shared_ptr<const APIBitmap> mBitmap;
  int mN = 1;
  bool mFramesAreHorizontal = false;
  std::string mResourceName;
};
} // namespace iplug::igraphics
